#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR as a desktop program, validates
# what was installed and starts the installed executable as an ordinary user.
#   install-test.sh CMAKE BUILD_DIR APP_ID VERSION
set -euo pipefail
cmake=$1 build=$2 app_id=$3 version=$4
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

make_scratch
dest=$SCRATCH
DESTDIR="$dest" "$cmake" --install "$build" --prefix /usr >/dev/null
usr="$dest/usr"
desktop="$usr/share/applications/$app_id.desktop"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"

for f in "$usr/bin/snapvane" "$desktop" "$metainfo"; do
    [ -f "$f" ] || fail "not installed: ${f#"$dest"}"
done
[ -x "$usr/bin/snapvane" ] || fail "/usr/bin/snapvane is not executable"

desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
# validate-tree also checks that the launcher named by <launchable> is there.
appstreamcli validate-tree --no-net "$usr" || fail "appstreamcli validate-tree: $usr"

# The launcher runs what was installed and shows the installed icon.
key() { sed -n "s/^$1=//p" "$desktop"; }
# KWin serves screenshots only to the program its entry names by absolute
# path, with the interface listed.
[ "$(key Exec)" = /usr/bin/snapvane ] || fail "Exec=$(key Exec), the program is /usr/bin/snapvane"
[ -x "$dest$(key Exec)" ] || fail "Exec=$(key Exec) is not an installed program"
[ "$(key TryExec)" = /usr/bin/snapvane ] || fail "TryExec=$(key TryExec), the program is /usr/bin/snapvane"
[ "$(key X-KDE-DBUS-Restricted-Interfaces)" = org.kde.KWin.ScreenShot2 ] ||
    fail "X-KDE-DBUS-Restricted-Interfaces=$(key X-KDE-DBUS-Restricted-Interfaces), KWin needs org.kde.KWin.ScreenShot2"
[ "$(key Icon)" = "$app_id" ] || fail "Icon=$(key Icon), the application is $app_id"
icons="$usr/share/icons/hicolor"
for size in 48 128; do
    file -b "$icons/${size}x${size}/apps/$app_id.png" | grep -q "^PNG image data, $size x $size," ||
        fail "no $size x $size PNG icon $app_id.png"
done
file -b "$icons/scalable/apps/$app_id.svg" | grep -q '^SVG' || fail "no scalable icon $app_id.svg"

# Software centres show the newest release; it must be this version.
newest=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n1 |
    sed 's/.*version="\([^"]*\)"/\1/')
[ "$newest" = "$version" ] || fail "newest release in the metainfo is $newest, the program is $version"

# An ordinary user of an installed program cannot write to its folder: as
# root we run the program as nobody, else we take the write bit away.
if [ "$(id -u)" -ne 0 ]; then
    chmod a-w "$usr/bin"
    on_exit "chmod u+w '$usr/bin'"
fi
check_first_start "$usr/bin/snapvane" "$desktop"
echo "PASS: installed into DESTDIR, validated, started as $RUN_USER"
