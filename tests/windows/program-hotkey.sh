#!/usr/bin/env bash
# A real key press reaching the Windows program's global hotkey under Wine:
# xdotool presses Ctrl+F4 on the X server and a picture appears; Ctrl+F6,
# which the program did not register, takes none. (Wine turns
# a registered combination into WM_HOTKEY only while one of its windows has
# the X focus: it grabs no keys globally, so the window is focused first.)
#   program-hotkey.sh <wine-test> <deps prefix> <wine prefix> <snapvane.exe>
set -euo pipefail
. "$(dirname "$0")/wine-program.sh"
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/setup --tests)"
# No scheduled shots: the picture can only come from the hotkey.
printf '[Main]\r\nRootSavePath=Z:%s\\\r\nAutoCapture=False\r\nSysAutorun=False\r\nHotKeyShow=3\r\nHotKeyCapture=4\r\n' \
    "${work//\//\\}\\shots" >"$work/Config.ini"

start_program
window=
for _ in $(seq 60); do
    window=$(xdotool search --name '青禾快照' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
    sleep 1
done
[ -n "$window" ] || fail "no window"
sleep 2 # the hotkeys are registered by the time the window shows; a moment more
[ "$(pictures | wc -l)" = 0 ] || fail "a picture before the key press"

# Pressed again while none has come: the first press may reach the window
# before the window manager has handed it the focus.
for _ in $(seq 10); do
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+F4
    sleep 2
    [ "$(pictures | wc -l)" -gt 0 ] && break
done
[ "$(pictures | wc -l)" -gt 0 ] || fail "Ctrl+F4 took no picture"
echo "Ctrl+F4: $(pictures | head -n 1)"
# A combination the program did not register takes none, with the same focus.
count=$(pictures | wc -l)
xdotool key --clearmodifiers ctrl+F6
sleep 3
[ "$(pictures | wc -l)" = "$count" ] || fail "Ctrl+F6, which is not registered, took a picture"
close_program
