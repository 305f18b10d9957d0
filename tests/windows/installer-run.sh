#!/usr/bin/env bash
# The installer in a Wine prefix of its own, on an X server: installed
# silently, the Start-menu entry there, the installed program takes scheduled
# pictures with its settings in %APPDATA%\Snapvane (never beside itself in
# the program folder), and the uninstaller removes the program but not the
# pictures or the settings.
#   installer-run.sh <installer.exe>
set -euo pipefail
installer=$1
work=$(mktemp -d /tmp/snapvane-wine-install.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$wine" "Z:${installer//\//\\}" /S >/dev/null 2>&1
wineserver -w
program="$WINEPREFIX/drive_c/Program Files/Snapvane"
[ -f "$program/snapvane.exe" ] || fail "nothing installed in $program"
[ -f "$program/platforms/qwindows.dll" ] || fail "no platform plugin installed"
[ -f "$program/translations/qtbase_zh_CN.qm" ] || fail "no Chinese texts for Qt installed"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/青禾快照/青禾快照.lnk"
[ -f "$menu" ] || fail "no Start-menu entry"
echo "installed"

# The installed program, on its own DLLs only, with the settings of the user.
appdata=$("$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
settings=$("$wine" winepath -u "$appdata\\Snapvane" 2>/dev/null)
[ -n "$appdata" ] && [ -n "$settings" ] || fail "no APPDATA folder"
mkdir -p "$settings" "$work/shots"
printf '[Main]\r\nRootSavePath=Z:%s\\\r\nInterval=1\r\nSysAutorun=False\r\n' \
    "${work//\//\\}\\shots" >"$settings/Config.ini"
"$wine" "C:\\Program Files\\Snapvane\\snapvane.exe" >/dev/null 2>"$work/program.err" &
pid=$!
count=0
for _ in $(seq 120); do
    count=$(find "$work/shots" -name '*：*：*.jpg' | wc -l)
    [ "$count" -ge 2 ] && break
    kill -0 "$pid" 2>/dev/null || fail "the installed program ended by itself"
    sleep 1
done
[ "$count" -ge 2 ] || fail "the installed program took no pictures"
"$wine" taskkill /im snapvane.exe >/dev/null 2>&1 || fail "taskkill found no program"
wait "$pid" || true
pid=
echo "pictures: $count"
# It found Qt's Chinese texts beside itself.
! grep -a 'qtbase_zh_CN' "$work/program.err" || fail "the installed program lacks Qt's Chinese texts"
[ ! -e "$program/Config.ini" ] || fail "settings written beside the installed program"
grep -q '^MarkPreText=' "$settings/Config.ini" || fail "the program did not write its settings"

"$wine" "C:\\Program Files\\Snapvane\\Uninstall.exe" /S >/dev/null 2>&1
wineserver -w
for _ in $(seq 60); do
    [ -f "$program/snapvane.exe" ] || break
    sleep 1
done
[ ! -f "$program/snapvane.exe" ] || fail "the uninstaller left the program"
[ ! -f "$menu" ] || fail "the uninstaller left the Start-menu entry"
[ "$(find "$work/shots" -name '*.jpg' | wc -l)" -ge 2 ] || fail "the uninstaller took the pictures"
[ -f "$settings/Config.ini" ] || fail "the uninstaller took the settings"
echo "uninstalled"
