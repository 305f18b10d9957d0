#!/usr/bin/env bash
# Every figure of the benchmark, each on a private display:
# both screen sizes against scrot and maim, 1,000 shots for memory growth,
# and the running program's memory and idle CPU.
#   bench/run.sh [build dir]        (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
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
