#!/usr/bin/env bash
# Builds the Debian package with CPack into OUT_DIR and checks its control
# data and contents. The package is left in OUT_DIR for deb-install-test.sh.
#   deb-test.sh CPACK BUILD_DIR OUT_DIR APP_ID VERSION
set -euo pipefail
cpack=$1 build=$2 out=$3 app_id=$4 version=$5
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

rm -rf "$out"
mkdir -p "$out"
(cd "$build" && "$cpack" -G DEB -B "$out") >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    fail "cpack -G DEB"
}
shopt -s nullglob
debs=("$out"/snapvane_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one snapvane_*.deb in $out, found ${#debs[@]}"
deb=${debs[0]}
echo "built $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = snapvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
echo "Recommends: $(field Recommends)"
for font in fonts-droid-fallback fonts-noto-cjk; do
    field Recommends | grep -qw "$font" || fail "$font is not recommended"
done

# Every package that holds a library the packaged executable links must be
# a dependency.
make_scratch
tree=$SCRATCH
dpkg-deb -x "$deb" "$tree"
exe="$tree/usr/bin/snapvane"
[ -x "$exe" ] || fail "the package holds no /usr/bin/snapvane"
depends_names=" $(echo "$depends" | sed 's/([^)]*)//g; s/[,|]/ /g' | tr -s ' ') "
owner_of() {
    local p
    for p in "$1" "/usr$1" "${1#/usr}" "$(readlink -f "$1")"; do
        dpkg-query -S "$p" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
    done
    return 1
}
needed=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf found no libraries in $exe"
for lib in $needed; do
    path=$(ldd "$exe" | awk -v lib="$lib" '$1 == lib { print $3 }')
    [ -n "$path" ] || fail "$lib is not found on this system"
    pkg=$(owner_of "$path") || fail "no package holds $path"
    case "$depends_names" in
    *" $pkg "*) ;;
    *) fail "$lib comes from $pkg, which Depends does not name" ;;
    esac
done
# The ones that matter most, by name, in case the lookup above matched less.
# qt6-translations-l10n holds Qt's own Chinese texts, which no library links.
for pkg in libqt6widgets6 libqt6gui6 libjpeg62-turbo libxcb1 qt6-translations-l10n; do
    case "$depends_names" in
    *" $pkg "*) ;;
    *) fail "Depends does not name $pkg" ;;
    esac
done

# Installed files: executable, launcher, AppStream data and icons.
for f in usr/bin/snapvane "usr/share/applications/$app_id.desktop" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    "usr/share/icons/hicolor/128x128/apps/$app_id.png" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"; do
    [ -f "$tree/$f" ] || fail "the package holds no /$f"
done
echo "PASS: $deb"
