# Sourced by the scripts that compare captures: puts the benchmark's photo-
# and desktop-like picture full-screen on $DISPLAY and waits until it is up.
# Sets `picture` to its pid, for the caller to end.
#   show_picture <snapvane_bench> <work folder>
show_picture() {
    "$1" --picture >"$2/picture.out" 2>&1 &
    picture=$!
    for _ in $(seq 1 600); do
        grep -q READY "$2/picture.out" 2>/dev/null && return 0
        kill -0 "$picture" 2>/dev/null || { cat "$2/picture.out" >&2; exit 1; }
        sleep 0.1
    done
    echo "the picture did not come up" >&2
    exit 1
}
