#!/usr/bin/env bash
# Installs the package that deb-test.sh built with apt-get, starts the
# installed program as an ordinary user and removes the package again.
# It changes the machine (apt may install the package's dependencies, which
# stay), so it runs only where that is wanted: in CI (CI=true) or when
# SNAPVANE_TEST_DEB_INSTALL=1, as root, and where no snapvane package is
# installed already; otherwise it skips. SNAPVANE_TEST_DEB_INSTALL=0 skips it
# in CI too.
#   deb-install-test.sh DEB_DIR APP_ID
set -euo pipefail
out=$1 app_id=$2
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

case "${SNAPVANE_TEST_DEB_INSTALL:-}" in
1) ;;
0) skip "SNAPVANE_TEST_DEB_INSTALL=0" ;;
*) [ "${CI:-}" = true ] ||
    skip "installing the package with apt-get changes this machine; set SNAPVANE_TEST_DEB_INSTALL=1 to run it (CI runs it)" ;;
esac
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
