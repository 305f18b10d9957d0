#!/usr/bin/env bash
# The running schedule's CPU per scheduled shot at the default interval
# (15 s) against shots 2 s apart, and the memory it keeps between shots, at
# 1920x1080 and 3840x2160, on X11 (a private Xvfb) and on sway (headless).
# The intervals take turns within each run (A B A B ...).
#   bench/schedule.sh [build dir]
# Env: INTERVALS (default 15,2), ROUNDS (5), SHOTS (30 a round),
# DESKTOPS (default "x11 sway"), SIZES (default "1920x1080 3840x2160").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bench="$build/bench/snapvane_bench"
[ -x "$bench" ] || { echo "no $bench (bench/run.sh builds it)" >&2; exit 2; }
args=(--schedule "${INTERVALS:-15,2}" --rounds "${ROUNDS:-5}" --shots "${SHOTS:-30}")

for desktop in ${DESKTOPS:-x11 sway}; do
    for size in ${SIZES:-1920x1080 3840x2160}; do
        echo "=== $desktop $size ==="
        case $desktop in
        x11) "$root/scripts/with-display" --size "$size" "$bench" "${args[@]}" ;;
        sway)
            # The compositor's CPU is part of a shot's: it copies the screen.
            "$root/scripts/with-wayland" sway bash -c '
                # A busy compositor may drop the first request.
                swaymsg -q output HEADLESS-1 resolution "$1" ||
                    { sleep 2; swaymsg -q output HEADLESS-1 resolution "$1"; } || exit
                sleep 0.5
                exec "$2" --cpu-of "$(pgrep -x sway)" "${@:3}"' _ "$size" "$bench" "${args[@]}"
            ;;
        *) echo "unknown desktop $desktop" >&2; exit 2 ;;
        esac
        echo
    done
done
