#!/usr/bin/env bash
# The shot's benchmark built for Linux and for Windows, run in the same go on
# one private Xvfb with the same picture full-screen: the Linux build
# natively, the Windows build under Wine (whose X11 driver does its grab),
# then one table with a column for each. The Windows figures say what a shot
# costs under Wine on this machine, not on Windows.
#   bench/run-windows.sh [Linux build dir] [Windows build dir]
#       (default: build and build-windows-bench; both get the benchmark turned on)
# Env: SHOTS (shots of each round, default 30), ROUNDS (rounds of each build,
# taken in turn, default 3; the table gives the median over them), SIZE (default
# 1920x1080), KEEP (a folder: the last picture of each build is copied there).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/picture.sh"

# A field of the RESULT lines in a file: the median over the lines (rounds).
field() { # file, name
    sed -n "s/.*\b$2=\([0-9.-]*\).*/\1/p" "$1" | sort -g |
        awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Its lowest and highest.
spread() { # file, name
    sed -n "s/.*\b$2=\([0-9.-]*\).*/\1/p" "$1" | sort -g |
        awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.1f to %.1f ms", lo, hi }'
}
winpath() { echo "Z:${1//\//\\}"; }

# The wineserver of a prefix: the one whose folder is named after the
# prefix's device and inode.
wineserver_pid() { # prefix
    local folder p
    folder=$(printf 'server-%x-%x' $(stat -c '%d %i' "$1"))
    for p in $(pgrep -x wineserver64 || true) $(pgrep -x wineserver || true); do
        [ "$(basename "$(readlink "/proc/$p/cwd" 2>/dev/null)")" = "$folder" ] && echo "$p" && return
    done
    return 1
}

table() { # file of Linux RESULT lines, file of Windows RESULT lines
    local l=$1 w=$2 name
    row() { # label, Linux value, Windows value
        printf '| %s | %s | %s |\n' "$1" "$2" "$3"
    }
    ms() { awk -v v="$1" 'BEGIN { printf "%.2f ms", v }'; }
    # What the stages do not cover: the day folder, the file name, the status line.
    rest() {
        awk -v w="$(field "$1" shot_ms)" -v g="$(field "$1" grab_ms)" -v r="$(field "$1" rect_ms)" \
            -v m="$(field "$1" watermark_ms)" -v e="$(field "$1" encode_ms)" \
            -v f="$(field "$1" write_ms)" 'BEGIN { printf "%.2f ms", w - g - r - m - e - f }'
    }
    ratio() { awk -v a="$(field "$1" shot_ms)" -v b="$(field "$1" encode_ms)" 'BEGIN { printf "%.2f", a / b }'; }
    cpu() {
        awk -v a="$(field "$1" cpu_ms)" -v b="$(field "$1" xcpu_ms)" \
            'BEGIN { printf "%.2f ms (%.1f + %.1f)", a + b, a, b }'
    }
    echo "| per shot, $(field "$l" width)x$(field "$l" height) | Linux (X11) | Windows (under Wine on the same Xvfb) |"
    echo "|---|---|---|"
    row "grab with the pointer (Linux: MIT-SHM and XFixes; Windows: BitBlt and DrawIconEx)" \
        "$(ms "$(field "$l" grab_ms)")" "$(ms "$(field "$w" grab_ms)")"
    for name in "rectangle queries for the watermark:rect_ms" "watermark (layout and text):watermark_ms" \
        "encode (libjpeg-turbo):encode_ms" "write (temporary file, rename):write_ms"; do
        row "${name%:*}" "$(ms "$(field "$l" "${name#*:}")")" "$(ms "$(field "$w" "${name#*:}")")"
    done
    row "the rest (day folder, file name, status line)" "$(rest "$l")" "$(rest "$w")"
    row "**whole shot**" "**$(ms "$(field "$l" shot_ms)")**" "**$(ms "$(field "$w" shot_ms)")**"
    row "whole shot, lowest and highest round" "$(spread "$l" shot_ms)" "$(spread "$w" shot_ms)"
    row "whole shot / encode" "$(ratio "$l")" "$(ratio "$w")"
    row "CPU (own + X server; under Wine + Xvfb and wineserver)" "$(cpu "$l")" "$(cpu "$w")"
    row "the first shot after a trim" "$(ms "$(field "$l" after_trim_ms)")" \
        "$(ms "$(field "$w" after_trim_ms)")"
    row "resident after the trim (Windows: the working set Wine reports)" \
        "$(field "$l" rss_kb) KiB" "$(field "$w" rss_kb) KiB"
    row "picture size" "$(field "$l" file_kb) KiB" "$(field "$w" file_kb) KiB"
}

# On the display: the picture, then each build in turn.
on_display() { # Linux bench, Windows bench, deps prefix, Wine prefix
    local linux=$1 windows=$2 deps=$3 prefix=$4 shots=${SHOTS:-30} rounds=${ROUNDS:-3}
    local server ws round load
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    # Not local: the trap runs after the function has returned.
    work=$(mktemp -d /tmp/snapvane-bench-windows.XXXXXX)
    picture=
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    cleanup() {
        [ -n "$picture" ] && kill "$picture" 2>/dev/null && wait "$picture" 2>/dev/null || true
        wineserver -k 2>/dev/null || true
        rm -rf "$work"
    }
    trap cleanup EXIT

    show_picture "$linux" "$work"

    # The prefix and its server first, so that the server's CPU can be read.
    mkdir -p "$prefix"
    wineserver -p60 </dev/null >/dev/null 2>&1 || true
    /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
    ws=$(wineserver_pid "$prefix") || { echo "no wineserver for $prefix" >&2; exit 1; }

    # Rounds in turn, so that a busy spell of the machine falls on both.
    for round in $(seq 1 "$rounds"); do
        echo "=== round $round: Linux ==="
        "$linux" --external-picture --shots "$shots" --save-last "$work/linux.jpg" |
            tee "$work/linux.txt"
        grep '^RESULT' "$work/linux.txt" >>"$work/linux.results"
        server=$(field "$work/linux.txt" server_pid)
        echo "=== round $round: Windows (Wine) ==="
        local cpu_of=(--cpu-of "$ws")
        [ "${server:-0}" != 0 ] && cpu_of+=(--cpu-of "$server")
        QT_PLUGIN_PATH="$(winpath "$deps/plugins")" "$root/tests/windows/wine-test" "$deps" \
            "$prefix" "$windows" --external-picture --shots "$shots" "${cpu_of[@]}" \
            --save-last "$(winpath "$work/windows.jpg")" 2>"$work/windows.err" |
            tr -d '\r' | tee "$work/windows.txt"
        grep '^RESULT' "$work/windows.txt" >>"$work/windows.results" ||
            { cat "$work/windows.err" >&2; exit 1; }
    done

    if [ -n "${KEEP:-}" ]; then
        mkdir -p "$KEEP"
        cp "$work/linux.jpg" "$work/windows.jpg" "$KEEP/"
    fi
    echo
    echo "Medians of $rounds rounds of $shots shots each (load average before: $load)"
    table "$work/linux.results" "$work/windows.results"
    echo "(Windows: the X server's CPU is that of Xvfb and the wineserver together)"
}

if [ "${1:-}" = --on-display ]; then
    shift
    on_display "$@"
    exit
fi

build=${1:-$root/build}
wbuild=${2:-$root/build-windows-bench}
# The benchmark is off in ordinary builds: turn it on and build it alone.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
cmake -S "$root" -B "$build" "${generator[@]}" -DSNAPVANE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target snapvane_bench

deps=$("$root/scripts/windows-deps" | tail -n 1)
generator=()
if [ ! -f "$wbuild/CMakeCache.txt" ]; then
    generator=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake")
    command -v ccache >/dev/null && generator+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$wbuild" "${generator[@]}" -DSNAPVANE_WINDOWS_DEPS="$deps" \
    -DCMAKE_PREFIX_PATH="$deps" -DSNAPVANE_BENCH=ON >/dev/null
cmake --build "$wbuild" -j"$(nproc)" --target snapvane_bench

build=$(cd "$build" && pwd)
wbuild=$(cd "$wbuild" && pwd)
exec "$root/scripts/with-display" --size "${SIZE:-1920x1080}" "$root/bench/run-windows.sh" --on-display \
    "$build/bench/snapvane_bench" "$wbuild/bench/snapvane_bench.exe" "$deps" "$wbuild/wineprefix"
