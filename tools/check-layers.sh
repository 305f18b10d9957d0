#!/usr/bin/env bash
# Keeps the folders of src/ layered: each folder includes only itself and the
# folders below it, and nothing outside src/desktop/ names an operating
# system's header or macro, reads the environment, starts a process or talks
# to the session bus. Prints every breach and fails on any.
#   tools/check-layers.sh [src dir]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../src" && pwd)}
cd "$src"

# What each folder may include besides itself.
declare -A allowed=(
    [common]=""
    [settings]="common"
    [capture]="common settings"
    [ui]="common settings capture"
    [desktop]="common"
    [desktop/posix]="common desktop"
    [desktop/xdg]="common desktop"
    [desktop/x11]="common desktop desktop/xdg"
    [desktop/wayland]="common desktop desktop/xdg"
    [desktop/win32]="common desktop"
    [app]="common settings capture ui desktop app/frmmain app/features"
    [app/frmmain]="common settings capture ui desktop app"
    [app/features]="common settings capture ui desktop app"
)

fail=0
while IFS= read -r file; do
    dir=$(dirname "$file")
    [ -n "${allowed[$dir]+set}" ] || { echo "$file: folder $dir has no place in the layers"; fail=1; continue; }
    while IFS= read -r inc; do
        target=$(dirname "$inc")
        ok=0
        for a in "$dir" ${allowed[$dir]}; do
            [ "$target" = "$a" ] && ok=1
        done
        # CreatePlatform alone knows every backend.
        [ "$file" = desktop/CreatePlatform.cpp ] && [[ "$target" == desktop/* ]] && ok=1
        [ $ok = 1 ] || { echo "$file: includes \"$inc\""; fail=1; }
    done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$file")
    if [[ "$dir" != desktop* ]]; then
        if grep -nE '^#include <(unistd|sys/|windows|xcb/|X11/|wayland-|malloc|fcntl|dlfcn|pwd|QtDBus|QDBus)|Q_OS_|_WIN32|__linux__|qputenv|putenv|setenv|getenv|qEnvironmentVariable|QProcess|QDBus|fontconfig' "$file"; then
            echo "$file: reaches the operating system outside src/desktop/"
            fail=1
        fi
    fi
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | grep -v '^resources/' | sort)
exit $fail
