#!/usr/bin/env bash
# The Windows program under Wine on an X server: with a Config.ini beside it
# that asks for a shot every second, pictures named HH：MM：SS.jpg appear in
# the day folder; asked to close its window, the program ends.
#   program-run.sh <wine-test> <deps prefix> <wine prefix> <snapvane.exe>
set -euo pipefail
. "$(dirname "$0")/wine-program.sh"
start_program
wait_pictures 3
mapfile -t shots < <(pictures)
for shot in "${shots[@]}"; do
    day=$(basename "$(dirname "$shot")") name=$(basename "$shot")
    [[ $day =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "day folder $day"
    [[ $name =~ ^[0-9]{2}：[0-9]{2}：[0-9]{2}\.jpg$ ]] || fail "picture name $name"
    [ "$(head -c 3 "$shot" | od -An -tx1 | tr -d ' ')" = ffd8ff ] || fail "$name is no JPEG"
done
echo "pictures: ${#shots[@]}, e.g. ${shots[0]#$work/}"
close_program
echo "closed"
