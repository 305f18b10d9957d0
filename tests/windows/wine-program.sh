# Sourced by the tests that run the Windows program under Wine on an X
# server: a work folder holding the program and a Config.ini that asks for a
# shot every second, and the program's start, pictures and end.
#   . wine-program.sh <wine-test> <deps prefix> <wine prefix> <snapvane.exe>
wine_test=$1 deps=$2 prefix=$3 exe=$4
work=$(mktemp -d /tmp/snapvane-wine-run.XXXXXX)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/out.log" ] && cat "$work/out.log" >&2
    exit 1
}
# Wine's own programs (reg, taskkill) in the test's prefix.
wine() { WINEPREFIX=$prefix WINEDEBUG=-all /usr/lib/wine/wine64 "$@" </dev/null 2>/dev/null; }

cp "$exe" "$work/snapvane.exe"
mkdir "$work/shots"
# SysAutorun=False: the prefix is shared with other tests.
printf '[Main]\r\nRootSavePath=Z:%s\\\r\nInterval=1\r\nSysAutorun=False\r\n' \
    "${work//\//\\}\\shots" >"$work/Config.ini"
export QT_PLUGIN_PATH="Z:${deps//\//\\}\\plugins"

# Starts the program with `$@` as its arguments; its id in $pid.
start_program() {
    "$wine_test" "$deps" "$prefix" "$work/snapvane.exe" "$@" >>"$work/out.log" 2>&1 &
    pid=$!
    pids+=("$pid")
}

# Pictures in the day folders, sorted, one a line.
pictures() { find "$work/shots" -name '*.jpg' | sort; }

# Waits until at least $1 pictures exist (a generous limit: Wine may start
# slowly) while the program $pid runs.
wait_pictures() {
    local _
    for _ in $(seq 120); do
        [ "$(pictures | wc -l)" -ge "$1" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
        sleep 1
    done
    fail "fewer than $1 pictures: $(pictures | tr '\n' ' ')"
}

# Waits for the process $1 to end, at most a minute; false if it did not.
wait_end() {
    local _
    for _ in $(seq 60); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 1
    done
    return 1
}

# Closes the window (WM_CLOSE, as its close button does) and waits for the end.
close_program() {
    wine taskkill /im snapvane.exe >/dev/null || fail "taskkill found no program"
    wait_end "$pid" || fail "the program did not end when its window closed"
    wait "$pid" || true
}
