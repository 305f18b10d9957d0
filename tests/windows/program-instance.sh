#!/usr/bin/env bash
# One Windows program per settings file under Wine: "--shot" without a running
# instance fails; with one, it makes that instance take a picture; a second
# start with the same settings ends at once and leaves the first running.
#   program-instance.sh <wine-test> <deps prefix> <wine prefix> <snapvane.exe>
set -euo pipefail
. "$(dirname "$0")/wine-program.sh"
# No scheduled shots: every picture comes from a command.
printf '[Main]\r\nRootSavePath=Z:%s\\\r\nAutoCapture=False\r\nSysAutorun=False\r\n' \
    "${work//\//\\}\\shots" >"$work/Config.ini"

# Runs the program with `$@` to its end; its exit code.
run_program() {
    start_program "$@"
    wait_end "$pid" || fail "snapvane $* did not end"
    local rc=0
    wait "$pid" || rc=$?
    return $rc
}

! run_program --shot || fail "--shot without a running instance reported success"
[ "$(pictures | wc -l)" = 0 ] || fail "a picture without a running instance"
echo "--shot alone fails"

start_program
main=$pid
# The instance listens once its window is made; until then --shot fails.
shot=0
for _ in $(seq 60); do
    if run_program --shot; then
        shot=1
        break
    fi
    kill -0 "$main" 2>/dev/null || fail "the program ended by itself"
    sleep 1
done
[ $shot = 1 ] || fail "--shot never reached the running instance"
pid=$main
wait_pictures 1
echo "--shot reached the instance: $(pictures | head -n 1)"

run_program || fail "the second start reported a failure"
kill -0 "$main" 2>/dev/null || fail "the first instance ended"
# Wine shows a program's processes under its Windows path.
processes=$(ps -eo args | grep -cxF "Z:${work//\//\\}\\snapvane.exe" || true)
[ "$processes" = 1 ] || fail "$processes programs run after the second start"
echo "the second start ended, the first runs alone"
pid=$main
close_program
