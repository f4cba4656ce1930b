#!/usr/bin/env bash
# Host reports printed on forms from the command line: ASA codes (--control asa) and machine codes
# (--control machine) move the carriage over a 66-line form, or a shorter one (--form), and every
# record lands on the line of the form the codes say. Positions are read back from the PDF with
# pdftotext -bbox and compared in slots of the form: the slot pitch is measured on the sheet, as
# the distance from line 1 to line 2.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

# A copy of its own, so that its settings file is the one written here; no display needed.
mkdir "$work/bin"
cp "$exe" "$work/bin/tarnelle"
exe=$work/bin/tarnelle
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR

run() { "$exe" "$@" 2>"$work/err" || fail "tarnelle $* failed: $(cat "$work/err")"; }

# record CODE TEXT: an FB-133 record: the code byte as given (printf escapes), then the text in
# code page 037, padded to 132 columns with the code page's blank.
record() {
    # shellcheck disable=SC2059 # the code is an escape for printf
    printf "$1"
    printf '%-132s' "$2" | iconv -f ASCII -t IBM037
}

# The word's page and its top and bottom in the last PDF read (its first occurrence).
at() {
    local line
    line=$(awk -v w="$1" '$4 == w { print; exit }' "$work/words")
    [ -n "$line" ] || fail "'$1' is not on the sheets of $pdf: $(awk '{ print $4 }' "$work/words" | tr '\n' ' ')"
    echo "$line"
}
page_of() { at "$1" | awk '{ print $1 }'; }

# read_pdf PDF: reads the PDF's words; `pitch` is the slot pitch, the distance from the word on
# line 1 to the word on line 2 of the first sheet.
read_pdf() {
    pdf=$1
    words "$pdf" >"$work/words"
    pitch=$(awk -v a="$(at "$2" | awk '{ print $2 }')" -v b="$(at "$3" | awk '{ print $2 }')" \
        'BEGIN { print b - a }')
    awk -v p="$pitch" 'BEGIN { exit !(p > 0) }' || fail "$pdf: no slot pitch ($2 to $3: $pitch)"
}

# slots_between FIRST SECOND EXPECTED: SECOND lies EXPECTED slots below FIRST (on the same sheet),
# its top and its bottom both. Slots start on whole device pixels, so the pitch measured from
# line 1 to line 2 may be off by a pixel a slot: far down the form that adds up to a few tenths
# of a slot, and a skip to the wrong line is off by a whole one.
slots_between() {
    local first second
    first=$(at "$1")
    second=$(at "$2")
    [ "${first%% *}" = "${second%% *}" ] || fail "$pdf: $1 and $2 are on different sheets"
    awk -v f="$first" -v s="$second" -v n="$3" -v p="$pitch" 'BEGIN {
        split(f, a, " "); split(s, b, " ")
        top = (b[2] - a[2]) / p; bottom = (b[3] - a[3]) / p
        if (top - n > 0.4 || n - top > 0.4 || bottom - n > 0.4 || n - bottom > 0.4) exit 1
    }' || fail "$pdf: $2 is not $3 slots below $1 ($first / $second, slot $pitch)"
}

# ---- ASA codes ----
# Sheet 1: "1" as the first record prints on line 1, a blank on line 2, "+" over line 2, and a
# line as wide as the form (132 columns), which the font fits to the sheet: nothing is cut.
# Sheet 2: "1", then "2" (channel 2, line 7), then "9" (channel 9, line 63 of the standard form;
# past the end of a 60-line form, where the skip spaces one line).
{
    record '\xF1' 'ASA-L1'
    record '\x40' 'ASA-L2'
    record '\x4E' '          OVER-L2'
    record '\x40' "ASA-L3 $(printf '%0115d' 0) RIGHT-END"
    record '\xF1' 'SHEET2-L1'
    record '\xF2' 'CHANNEL2'
    record '\xF9' 'CHANNEL9'
} >"$work/asa.fb"
[ "$(wc -c <"$work/asa.fb")" -eq $((7 * 133)) ] || fail "the ASA file is not made right"

for form in 66 60; do
    args=(--control asa --print "$work/asa.fb" --printer "pdf:$work/asa$form.pdf")
    [ "$form" = 66 ] || args+=(--form "$form")
    run "${args[@]}"
    [ ! -s "$work/err" ] || fail "the ASA report on a $form-line form: $(cat "$work/err")"
    pages=$(pdfinfo "$work/asa$form.pdf" | sed -n 's/^Pages: *//p')
    [ "$pages" = 2 ] || fail "the ASA report on a $form-line form printed on $pages sheets, not 2"
    read_pdf "$work/asa$form.pdf" ASA-L1 ASA-L2
    [ "$(page_of ASA-L1)" = 1 ] || fail "a first \"1\" record did not print on the first sheet"
    slots_between ASA-L2 OVER-L2 0
    slots_between ASA-L2 ASA-L3 1
    slots_between ASA-L3 RIGHT-END 0
    [ "$(page_of SHEET2-L1)" = 2 ] || fail "\"1\" did not start the second sheet"
    # The second sheet's line 1 is where the first sheet's is.
    awk -v a="$(at ASA-L1)" -v b="$(at SHEET2-L1)" -v p="$pitch" 'BEGIN {
        split(a, x, " "); split(b, y, " "); d = (y[2] - x[2]) / p
        exit !(d < 0.2 && d > -0.2) }' || fail "the second sheet's line 1 is not the first's"
    slots_between SHEET2-L1 CHANNEL2 6
    if [ "$form" = 66 ]; then
        slots_between SHEET2-L1 CHANNEL9 62
    else
        slots_between CHANNEL2 CHANNEL9 1
    fi
done
# The shorter form shares the same height among fewer lines: its slots are taller.
read_pdf "$work/asa66.pdf" ASA-L1 ASA-L2
pitch66=$pitch
read_pdf "$work/asa60.pdf" ASA-L1 ASA-L2
awk -v a="$pitch66" -v b="$pitch" 'BEGIN { exit !(b > a * 1.05) }' ||
    fail "a 60-line form has slots of $pitch, a 66-line one $pitch66"

# ---- Machine codes ----
# X'09' writes and spaces one, X'11' writes and spaces two, X'01' writes without spacing (the
# next record overprints), X'0B' spaces one at once, printing nothing, X'89' writes and skips to
# channel 1: the next record prints on the next sheet's line 1.
{
    record '\x09' 'M-ONE'
    record '\x09' 'M-TWO'
    record '\x11' 'M-THREE'
    record '\x01' 'M-FOUR'
    record '\x09' '          M-FIVE'
    record '\x0B' ''
    record '\x89' 'M-SIX'
    record '\x09' 'M-SEVEN'
} >"$work/machine.fb"

run --control machine --print "$work/machine.fb" --printer "pdf:$work/machine.pdf"
pages=$(pdfinfo "$work/machine.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 2 ] || fail "the machine-code report printed on $pages sheets, not 2"
read_pdf "$work/machine.pdf" M-ONE M-TWO
[ "$(page_of M-ONE)" = 1 ] || fail "the first write is not on the first sheet"
slots_between M-TWO M-THREE 1
slots_between M-THREE M-FOUR 2
slots_between M-FOUR M-FIVE 0
slots_between M-FIVE M-SIX 2
[ "$(page_of M-SEVEN)" = 2 ] || fail "X'89' did not take the next record to the next sheet"
awk -v a="$(at M-ONE)" -v b="$(at M-SEVEN)" -v p="$pitch" 'BEGIN {
    split(a, x, " "); split(b, y, " "); d = (y[2] - x[2]) / p
    exit !(d < 0.2 && d > -0.2) }' || fail "after X'89' the record is not on line 1"
# None of the code bytes prints.
grep -q '[^[:print:][:space:]]' <(pdftotext "$work/machine.pdf" -) &&
    fail "a code byte printed: $(pdftotext "$work/machine.pdf" - | head -n 3)"

# A report that starts with X'8B' (skip to channel 1 at once) prints its first record on line 1
# of the first sheet: the host feeds no blank sheet for it.
{
    record '\x8B' ''
    record '\x09' 'FIRST-RECORD'
    record '\x09' 'SECOND-RECORD'
    record '\x8B' ''
    record '\x09' 'NEXT-SHEET'
} >"$work/eject.fb"
run --control machine --print "$work/eject.fb" --printer "pdf:$work/eject.pdf"
pages=$(pdfinfo "$work/eject.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 2 ] || fail "the report starting with X'8B' printed on $pages sheets, not 2"
grep -q 'FIRST-RECORD' <(pdftotext -f 1 -l 1 "$work/eject.pdf" -) ||
    fail "the first sheet does not hold the first record: $(pdftotext -f 1 -l 1 "$work/eject.pdf" - | head -n 3)"
read_pdf "$work/eject.pdf" FIRST-RECORD SECOND-RECORD
awk -v a="$(at FIRST-RECORD)" -v b="$(at NEXT-SHEET)" -v p="$pitch" 'BEGIN {
    split(a, x, " "); split(b, y, " "); d = (y[2] - x[2]) / p
    exit !(d < 0.2 && d > -0.2 && y[1] == 2) }' ||
    fail "the first record is not on line 1, as the next sheet's is"

# Off, column 1 prints as the text it is.
run --control off --print "$work/asa.fb" --printer "pdf:$work/off.pdf"
grep -q '^1ASA-L1' <(pdftotext "$work/off.pdf" -) ||
    fail "--control off did not print the codes as text: $(pdftotext "$work/off.pdf" - | head -n 3)"

# ---- Each file's own, across runs ----
# A text report with ASA codes, where "+" overprints the line before it; the basic rules that a
# text file prints by otherwise print the "+" as text, on a line of its own. The settings file is
# one that earlier versions wrote, with one Carriage Control for every file: it is not read.
printf '1TEXT-TOP\n TEXT-TWO\n+         TEXT-OVER\n1TEXT-NEXT\n' >"$work/text.txt"
ini=$work/bin/quendle.ini
printf '[Report Format]\nCarriage Control=ASA\n' >"$ini"
run --print "$work/text.txt" --printer "pdf:$work/before.pdf"
grep -q '^+' <(pdftotext "$work/before.pdf" -) ||
    fail "Carriage Control=ASA of an earlier version was read: $(pdftotext "$work/before.pdf" - | head -n 5)"
run --print "$work/machine.fb" --printer "pdf:$work/machine-before.pdf"
[ "$(pdfinfo "$work/machine-before.pdf" | sed -n 's/^Pages: *//p')" = 2 ] ||
    fail "Carriage Control=ASA of an earlier version printed the machine codes by other rules"

# In the window: Options > Report Format (Alt+O, R), Carriage control (Alt+O in the dialog) set to
# ASA, the last but one entry, and OK; then the program is closed.
start_display 1280x800
start_wm
app_err=$work/err
: >"$app_err"
start_app "$exe" "$work/text.txt" 2>"$app_err"
window=$(window_of_type NORMAL) || fail "no Tarnelle window$(app_said)"
focus "$window"
xdotool key --clearmodifiers alt+o
wait_until 20 menu_open || fail "Alt+O opened no menu$(app_said)"
xdotool key r
dialog=$(window_of_type DIALOG) || fail "R in the Options menu opened no dialog$(app_said)"
focus "$dialog"
xdotool key --clearmodifiers alt+o End Up Return
dialog_gone() { ! window_of_type_now DIALOG >/dev/null; }
wait_until 20 dialog_gone || fail "the Report Format dialog did not close$(app_said)"
close_through_menu "$window"
grep -qxF "File1=auto|auto|asa|66;1:1,2:7,3:13,4:19,5:25,6:31,7:37,8:43,10:49,11:55,12:61,9:63|$work/text.txt" "$ini" ||
    fail "the text report's carriage control was not kept for it: $(cat "$ini")"

# Later runs: the text report prints by ASA, "+" over the line before it; the machine-code report
# by its own codes, its skip taking the last record to a second sheet.
unset DISPLAY
run --print "$work/text.txt" --printer "pdf:$work/text.pdf"
[ "$(pdfinfo "$work/text.pdf" | sed -n 's/^Pages: *//p')" = 2 ] ||
    fail "the text report by ASA is not 2 sheets: $(pdftotext "$work/text.pdf" - | head -n 5)"
read_pdf "$work/text.pdf" TEXT-TOP TEXT-TWO
slots_between TEXT-TWO TEXT-OVER 0
grep -q '+' <(pdftotext "$work/text.pdf" -) && fail "the ASA \"+\" printed as text"
run --print "$work/machine.fb" --printer "pdf:$work/machine-after.pdf"
[ "$(pdfinfo "$work/machine-after.pdf" | sed -n 's/^Pages: *//p')" = 2 ] ||
    fail "the machine-code report did not keep its own codes after ASA was chosen for another file"
read_pdf "$work/machine-after.pdf" M-ONE M-TWO
[ "$(page_of M-SEVEN)" = 2 ] || fail "X'89' did not take the next record to the next sheet"
echo "carriage control on forms, and each file's own: ok"
