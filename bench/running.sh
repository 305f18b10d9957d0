#!/usr/bin/env bash
# The real program, running on the current display: its resident memory
# after a shot and after its ten-second trim, at an interval longer than a
# minute (the trim gives the shot's memory back), at the default 15 s and
# every second (it keeps it), and its CPU while it waits for a shot minutes
# or an hour away.
#   scripts/with-display --size 1920x1080 bench/running.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
[ -n "${DISPLAY:-}" ] || { echo "needs DISPLAY (run under scripts/with-display)" >&2; exit 2; }
[ -x "$build/snapvane" ] || { echo "no $build/snapvane" >&2; exit 2; }

work=$(mktemp -d /tmp/snapvane-running.XXXXXX)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

tck=$(getconf CLK_TCK)
cpu_ms() { # utime + stime of a pid, in ms
    local fields
    fields=$(sed 's/.*) //' "/proc/$1/stat")
    awk -v t="$tck" '{ print ($12 + $13) * 1000 / t }' <<<"$fields"
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# Time on a CPU of every thread of a pid, in microseconds, from the
# scheduler's own accounting (nanoseconds) rather than clock ticks.
run_us() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n / 1000 }'; }

# The program keeps "Config.ini" beside itself, so it runs from a copy.
start() { # interval
    mkdir -p "$work/app" "$work/config"
    cp "$build/snapvane" "$work/app/snapvane"
    printf '[Main]\r\nRootSavePath=%s\r\nAutoCapture=True\r\nInterval=%s\r\nSysAutorun=False\r\nIncludeCur=True\r\nPicQuality=90\r\n' \
        "$work/shots" "$1" >"$work/app/Config.ini"
    XDG_CONFIG_HOME="$work/config" "$work/app/snapvane" >"$work/app.log" 2>&1 &
    pid=$!
}
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

echo "Running program at $(xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2 }')"

# Runs the program at an interval and reads its resident size twice:
# sets r1, r2 (KiB) and shots.
two_readings() { # interval first-wait second-wait
    rm -rf "$work/shots"
    start "$1"
    sleep "$2"
    r1=$(rss_kb "$pid")
    sleep "$3"
    r2=$(rss_kb "$pid")
    shots=$(find "$work/shots" -type f 2>/dev/null | wc -l)
    stop
}

# A shot every 61 s, longer than the program keeps a shot's memory for: the
# first at 61 s; the trim at 70 s gives the shot's memory back.
two_readings 61 63 9
rss_shot=$r1 rss_trim=$r2
echo "  shooting every 61 s (${shots} shot): resident ${rss_shot} KiB after the shot, ${rss_trim} KiB after the trim"

# The default interval, 15 s: the first shot at 15 s; the trim at 20 s keeps
# its memory for the next one.
two_readings 15 17 5
rss_default=$r2
echo "  shooting every 15 s (${shots} shot): resident ${r1} KiB after the shot, ${rss_default} KiB after the trim"

# Shooting every second: each trim finds the next shot a second away and
# keeps the picture's memory; read right after the second and third trims.
two_readings 1 21.5 10
echo "  shooting every second: resident ${r1} KiB, ${r2} KiB after ${shots} shots"
echo "RESULT rss_after_trim_kb=$rss_trim rss_after_shot_kb=$rss_shot rss_default_interval_kb=$rss_default rss_every_second_kb=$r2 shots=$shots"

# Idle: the window shown, the next shot minutes or an hour away (three or
# four digits on the numeral; four reach over the controls beside it). CPU
# over 30 s, given per 10 s.
idle() { # interval
    rm -rf "$work/shots"
    start "$1"
    sleep 3
    local c0 r0 c1 r1
    c0=$(cpu_ms "$pid")
    r0=$(run_us "$pid")
    sleep 30
    c1=$(cpu_ms "$pid")
    r1=$(run_us "$pid")
    idle_ticks=$(awk -v a="$c0" -v b="$c1" 'BEGIN { printf "%.0f", (b - a) / 3 }')
    idle_run=$(awk -v a="$r0" -v b="$r1" 'BEGIN { printf "%.1f", (b - a) / 3000 }')
    echo "  idle, interval $1: CPU per 10 s ${idle_ticks} ms by clock ticks ($((1000 / tck)) ms each), ${idle_run} ms by the scheduler's count; resident $(rss_kb "$pid") KiB"
    stop
}
idle 300
echo "RESULT interval=300 idle_cpu_ms_per_10s=$idle_ticks idle_run_ms_per_10s=$idle_run"
idle 3600
echo "RESULT interval=3600 idle_cpu_ms_per_10s=$idle_ticks idle_run_ms_per_10s=$idle_run"
