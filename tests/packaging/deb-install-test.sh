#!/usr/bin/env bash
# Installs the package that deb-test.sh built with apt-get, starts the
# installed program as an ordinary user and removes the package again.
# It changes the machine, so it runs only as root and only where no snapvane
# package is installed already; otherwise it skips.
#   deb-install-test.sh DEB_DIR APP_ID
set -euo pipefail
out=$1 app_id=$2
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || skip "installing the package needs root (run the tests as root on a machine they may change)"
if dpkg-query -W -f='${Status}' snapvane 2>/dev/null | grep -q 'installed'; then
    skip "a snapvane package is installed already; it is left alone"
fi
shopt -s nullglob
debs=("$out"/snapvane_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one snapvane_*.deb in $out (built by deb-test.sh)"
deb=$(readlink -f "${debs[0]}")

on_exit "DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -q snapvane >/dev/null 2>&1"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -q "$deb" ||
    fail "apt-get install $deb"
dpkg-query -W -f='${Status}' snapvane | grep -q 'install ok installed' ||
    fail "snapvane is not installed after apt-get install"
[ "$(command -v snapvane)" = /usr/bin/snapvane ] || fail "snapvane is not /usr/bin/snapvane on PATH"

check_first_start /usr/bin/snapvane "/usr/share/applications/$app_id.desktop"

DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -q snapvane >/dev/null ||
    fail "apt-get purge snapvane"
[ ! -e /usr/bin/snapvane ] || fail "/usr/bin/snapvane is still there after the package was removed"
echo "PASS: $deb installed with apt-get, started as $RUN_USER, removed"
