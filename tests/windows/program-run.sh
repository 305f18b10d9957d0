#!/usr/bin/env bash
# The Windows program under Wine on an X server: with a Config.ini beside it
# that asks for a shot every second, pictures named HH：MM：SS.jpg appear in
# the day folder; asked to close its window, the program ends.
#   program-run.sh <wine-test> <deps prefix> <wine prefix> <snapvane.exe>
set -euo pipefail
wine_test=$1 deps=$2 prefix=$3 exe=$4
work=$(mktemp -d /tmp/snapvane-wine-run.XXXXXX)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/out.log" ] && cat "$work/out.log" >&2; exit 1; }

cp "$exe" "$work/snapvane.exe"
mkdir "$work/shots"
printf '[Main]\r\nRootSavePath=Z:%s\\\r\nInterval=1\r\nSysAutorun=False\r\n' \
    "${work//\//\\}\\shots" >"$work/Config.ini"
export QT_PLUGIN_PATH="Z:${deps//\//\\}\\plugins"
"$wine_test" "$deps" "$prefix" "$work/snapvane.exe" >"$work/out.log" 2>&1 &
pid=$!

# Waits for the pictures (a generous limit: Wine may start slowly).
shots=()
for _ in $(seq 120); do
    mapfile -t shots < <(find "$work/shots" -name '*.jpg' | sort)
    [ ${#shots[@]} -ge 3 ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
    sleep 1
done
[ ${#shots[@]} -ge 3 ] || fail "fewer than 3 pictures: ${shots[*]:-none}"
for shot in "${shots[@]}"; do
    day=$(basename "$(dirname "$shot")") name=$(basename "$shot")
    [[ $day =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "day folder $day"
    [[ $name =~ ^[0-9]{2}：[0-9]{2}：[0-9]{2}\.jpg$ ]] || fail "picture name $name"
    [ "$(head -c 3 "$shot" | od -An -tx1 | tr -d ' ')" = ffd8ff ] || fail "$name is no JPEG"
done
echo "pictures: ${#shots[@]}, e.g. ${shots[0]#$work/}"

# Closing the window (WM_CLOSE, as its close button does) ends the program.
WINEPREFIX=$prefix WINEDEBUG=-all /usr/lib/wine/wine64 taskkill /im snapvane.exe >/dev/null 2>&1 ||
    fail "taskkill found no program"
for _ in $(seq 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end when its window closed"
wait "$pid" || true
pid=
echo "closed"
