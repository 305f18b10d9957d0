#!/usr/bin/env bash
# Every figure of the benchmark, each on a private display:
# both screen sizes against scrot and maim, 1,000 shots for memory growth,
# the running program's memory and idle CPU, and the schedule's CPU per shot
# at the default interval against shots 2 s apart (X11 and sway).
#   bench/run.sh [build dir]        (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
# The benchmark is off in an ordinary build: turn it on and build it with
# the program it measures.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
cmake -S "$root" -B "$build" "${generator[@]}" -DSNAPVANE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target snapvane snapvane_bench
build=$(cd "$build" && pwd)
display="$root/scripts/with-display"
cmake -S "$root" -B "$build" -DSNAPVANE_BENCH=ON >/dev/null
cmake --build "$build" --target snapvane_bench snapvane >/dev/null

for size in 1920x1080 3840x2160; do
    echo "=== $size ==="
    "$display" --size "$size" "$root/bench/compare.sh" "$build"
    echo
done
echo "=== 1,000 shots at 1920x1080 ==="
"$display" --size 1920x1080 "$build/bench/snapvane_bench" --soak 1000
echo
echo "=== the running program at 1920x1080 ==="
"$display" --size 1920x1080 "$root/bench/running.sh" "$build"
echo
echo "=== the schedule: interval 15 against 2, X11 and sway ==="
"$root/bench/schedule.sh" "$build"
