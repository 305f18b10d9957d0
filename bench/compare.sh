#!/usr/bin/env bash
# Our shot against scrot and maim on the same display in the same run: the
# median wall time of one full-screen JPEG capture and the CPU it costs,
# the X server's share included, then theirs divided by ours.
#   scripts/with-display --size 1920x1080 bench/compare.sh [build dir]
# Env: SHOTS (our shots, default 30), RUNS (runs of each peer, default 15).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/picture.sh"
build=$(cd "${1:-$here/../build}" && pwd)
bench="$build/bench/snapvane_bench"
shots=${SHOTS:-30}
runs=${RUNS:-15}
cmake -S "$here/.." -B "$build" -DSNAPVANE_BENCH=ON >/dev/null
cmake --build "$build" --target snapvane_bench snapvane >/dev/null
[ -n "${DISPLAY:-}" ] || { echo "needs DISPLAY (run under scripts/with-display)" >&2; exit 2; }
[ -x "$bench" ] || { echo "no $bench (bench/run.sh builds it; or configure with -DSNAPVANE_BENCH=ON and build the snapvane_bench target)" >&2; exit 2; }

work=$(mktemp -d /tmp/snapvane-compare.XXXXXX)
picture=
cleanup() {
    [ -n "$picture" ] && kill "$picture" 2>/dev/null && wait "$picture" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The same photo- and desktop-like picture stays on the screen for everyone.
show_picture "$bench" "$work"

"$bench" --external-picture --shots "$shots" | tee "$work/ours.txt"
ours=$(grep '^RESULT' "$work/ours.txt")

# Comparable settings: quality 90, the pointer drawn in, one JPEG file.
# maim's quality runs 1..10 for JPEG; 9 is its step nearest to 90.
"$bench" --measure --repeat "$runs" -- scrot -o -p -q 90 "$work/scrot.jpg" >"$work/scrot.txt"
"$bench" --measure --repeat "$runs" -- maim -f jpg -m 9 "$work/maim.jpg" >"$work/maim.txt"
"$bench" --jpeg-info "$work/scrot.jpg"
"$bench" --jpeg-info "$work/maim.jpg"

field() { sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" <<<"$1"; }
our_wall=$(field "$ours" shot_ms)
our_cpu=$(awk -v a="$(field "$ours" cpu_ms)" -v b="$(field "$ours" xcpu_ms)" 'BEGIN { print a + b }')
echo
printf '%-10s %10s %10s %18s %11s %11s\n' "" "wall ms" "CPU ms" "(own + X server)" "wall ratio" "CPU ratio"
awk -v w="$our_wall" -v c="$our_cpu" -v own="$(field "$ours" cpu_ms)" -v x="$(field "$ours" xcpu_ms)" 'BEGIN {
    printf "%-10s %10.2f %10.2f %18s %11s %11s\n", "snapvane", w, c, sprintf("(%.1f + %.1f)", own, x), "1.00x", "1.00x"
}'
for tool in scrot maim; do
    r=$(grep '^RESULT' "$work/$tool.txt")
    wall=$(field "$r" wall_ms)
    cpu=$(awk -v a="$(field "$r" cpu_ms)" -v b="$(field "$r" xcpu_ms)" 'BEGIN { print a + b }')
    awk -v t="$tool" -v w="$wall" -v c="$cpu" -v ow="$our_wall" -v oc="$our_cpu" \
        -v own="$(field "$r" cpu_ms)" -v x="$(field "$r" xcpu_ms)" 'BEGIN {
        printf "%-10s %10.2f %10.2f %18s %10.2fx %10.2fx\n", t, w, c, sprintf("(%.1f + %.1f)", own, x), w / ow, c / oc
    }'
done
echo "(ratio: their time or CPU per capture divided by ours; the X server's CPU is read"
echo " from /proc in clock ticks, so its share is an average over all runs)"
