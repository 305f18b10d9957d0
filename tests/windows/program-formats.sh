#!/usr/bin/env bash
# The Windows program forces the user's short date and time formats at start
# under Wine: formats that differ become yyyy-MM-dd and HH:mm:ss for the whole
# prefix, and stay so after the program ends; formats that match are not
# written at all.
#   program-formats.sh <wine-test> <deps prefix> <wine prefix> <snapvane.exe>
set -euo pipefail
. "$(dirname "$0")/wine-program.sh"
key='HKCU\Control Panel\International'
names=(sShortDate sTimeFormat sDate sTime)

value() { wine reg query "$key" /v "$1" | tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"; }
put() { wine reg add "$key" /v "$1" /d "$2" /f >/dev/null || fail "reg add $1"; }
expect() {
    local got
    got=$(value "$1")
    [ "$got" = "$2" ] || fail "$1 is '$got', not '$2' ($3)"
}

# The prefix is shared: its user's formats go back as they were.
declare -A saved
for n in "${names[@]}"; do saved[$n]=$(value "$n"); done
restore() {
    local n
    for n in "${names[@]}"; do [ -n "${saved[$n]}" ] && put "$n" "${saved[$n]}"; done
    cleanup
}
trap restore EXIT

# A user with formats of their own: the first picture shows start-up is done.
put sShortDate 'M/d/yyyy'
put sTimeFormat 'h:mm:ss tt'
start_program
wait_pictures 1
expect sShortDate yyyy-MM-dd "differing formats are forced"
expect sTimeFormat HH:mm:ss "differing formats are forced"
# The system derives the separators from what was set.
expect sDate - "separators follow"
expect sTime : "separators follow"
close_program
expect sShortDate yyyy-MM-dd "the forced formats stay after the end"
echo "forced"

# Formats that already match: marks in the separators, which the system
# would rewrite on any set, stay.
put sDate '#'
put sTime '#'
count=$(pictures | wc -l)
start_program
wait_pictures $((count + 1))
expect sDate '#' "matching formats are not written"
expect sTime '#' "matching formats are not written"
close_program
echo "left alone"
