#!/usr/bin/env bash
# A big report opened with Fit Width on: while the window measures its lines for the print
# layout, the File menu opens at once and Exit in it ends the program, the settings written as
# on any close. Under openbox on a virtual display.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

# A copy of its own, so that its settings file is the one written here.
mkdir "$work/bin"
cp "$exe" "$work/bin/tarnelle"
ini=$work/bin/quendle.ini
printf '[Page Setup]\nFit=Width\n' >"$ini"

# Three million lines, the first too wide for the page in the window's font: the measuring reads
# them all before it knows the size.
report=$work/big.txt
awk 'BEGIN { printf "WIDEST %0150d\n", 0; for (i = 0; i < 3000000; i++) print "row " i }' >"$report"

start_display 1024x768
start_wm
app_err=$work/err
start_app "$work/bin/tarnelle" "$report" 2>"$app_err"
# The caption names the file once it is read; the measuring starts then.
window=$(window_named 'big\.txt') || fail "the file did not open$(app_said)"
close_through_menu "$window"
grep -q '^\[Position\]' "$ini" || fail "the settings were not written: $(cat "$ini")"
grep -q '^Fit=Width' "$ini" || fail "Fit Width was not kept: $(cat "$ini")"
echo "measuring in the background: the menu and Exit answer at once"
