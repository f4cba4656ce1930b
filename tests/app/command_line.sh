#!/usr/bin/env bash
# The real executable's command line: --help, --version, printing without a window to a PDF file
# and to the private CUPS queue (run through tests/print/cups-queue.sh), the errors a script
# sees, and opening a file named at start in the window on a virtual display.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

# A copy of its own, so that its settings file is the one written here.
mkdir "$work/bin"
cp "$exe" "$work/bin/tarnelle"
t=$work/bin/tarnelle
# Printing needs no display, nor a session (as under cron).
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR

# Runs tarnelle with the arguments; sets status, out and err.
run() {
    status=0
    "$t" "$@" >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}
# A success says nothing on the standard error stream.
quiet() {
    [ "$status" -eq 0 ] || fail "$1: status $status: $err"
    [ -z "$err" ] || fail "$1 wrote to the standard error stream: $err"
}

run --help
quiet --help
for word in --print --printer --copies --pages FILE; do
    grep -q -- "$word" <<<"$out" || fail "--help does not mention $word: $out"
done
run --version
[ "$status" -eq 0 ] && [ "$out" = "Tarnelle 1.3" ] || fail "--version: $status '$out'"
quiet --version

# Three pages: "1" in column 1 starts a new page.
report=$work/Report.TXT
printf '1PAGE ONE\r\n first line\r\n1PAGE TWO\r\n second\r\n1PAGE THREE\r\n third\r\n' >"$report"

# The saved options, font and orientation are used: landscape, line numbers on.
cat >"$work/bin/quendle.ini" <<'INI'
[Options]
Print Line Numbers=1
Default Orientation=Landscape
[Font]
Font Name=DejaVu Sans Mono
Font Size=10
INI
cp "$work/bin/quendle.ini" "$work/settings-before"

run --print "$report" --printer "pdf:$work/all.pdf"
quiet "print to PDF"
pages=$(pdfinfo "$work/all.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 3 ] || fail "expected 3 pages, got $pages"
size=$(pdfinfo "$work/all.pdf" | awk '/^Page size:/ {print $3, $5}')
read -r w h <<<"$size"
awk -v w="$w" -v h="$h" 'BEGIN { exit !(w > h) }' || fail "not landscape: $size"
grep -q 'DejaVuSansMono' <(pdffonts "$work/all.pdf") || fail "not the saved font: $(pdffonts "$work/all.pdf")"
text=$(pdftotext -layout "$work/all.pdf" -)
grep -q '2: *first line' <<<"$text" || fail "no line numbers: $text"
cmp -s "$work/bin/quendle.ini" "$work/settings-before" || fail "the settings file was written"
# Named after the file: its name without the folder.
grep -q '^Title: *Report.TXT$' <(pdfinfo "$work/all.pdf") || fail "not titled: $(pdfinfo "$work/all.pdf")"

# Pages 2 to 3 of each copy, two copies: a PDF file makes its copies itself.
run --print "$report" --printer "pdf:$work/range.pdf" --pages 2-3 --copies 2
[ "$status" -eq 0 ] || fail "print pages 2-3: status $status: $err"
pages=$(pdfinfo "$work/range.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 4 ] || fail "expected 4 pages (2 of each copy), got $pages"
text=$(pdftotext "$work/range.pdf" -)
grep -q 'PAGE ONE' <<<"$text" && fail "page 1 printed: $text"
[ "$(grep -c 'PAGE TWO' <<<"$text")" = 2 ] || fail "page 2 not in both copies: $text"
run --print "$report" --printer "pdf:$work/one.pdf" --pages 3
pages=$(pdfinfo "$work/one.pdf" | awk '/^Pages:/ {print $2}')
[ "$status" -eq 0 ] && [ "$pages" = 1 ] || fail "page 3 alone: status $status, $pages pages"
grep -q 'PAGE THREE' <(pdftotext "$work/one.pdf" -) || fail "page 3 is not the one printed"

# A file in many scripts prints without a word from the text shaping.
scripts=$work/scripts.txt
printf ' Latin \xc3\xa9t\xc3\xa9 Greek \xce\xb1\xce\xb2\xce\xb3 Cyrillic \xd0\xb6\xd0\xb8\xd0\xb7\n' >"$scripts"
printf ' Hebrew \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d Arabic \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\n' >>"$scripts"
printf ' Devanagari \xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87 Thai \xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5\n' >>"$scripts"
printf ' Han \xe4\xb8\xad\xe6\x96\x87 Hangul \xed\x95\x9c\xea\xb8\x80 Box \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\n' >>"$scripts"
run --print "$scripts" --printer "pdf:$work/scripts.pdf"
quiet "print a file in many scripts"

# Page lists as lp -P takes them: to the end, from the first, a list in any order; each page once,
# in page order.
for case in "2-:TWO THREE" "-2:ONE TWO" "3,1,1-1:ONE THREE" "1,3-:ONE THREE"; do
    run --print "$report" --printer "pdf:$work/list.pdf" --pages "${case%%:*}"
    [ "$status" -eq 0 ] || fail "--pages ${case%%:*}: status $status: $err"
    got=$(pdftotext "$work/list.pdf" - | sed -n 's/^PAGE //p' | tr '\n' ' ')
    [ "$got" = "${case#*:} " ] || fail "--pages ${case%%:*}: pages '$got', not '${case#*:}'"
done
# A range wholly past the end is a failure that says why; one partly past it prints what there is.
run --print "$report" --printer "pdf:$work/past.pdf" --pages 4-
[ "$status" -eq 1 ] || fail "--pages 4-: status $status"
[ "$err" = "tarnelle: Pages from 4 on are past the end of the document, which has 3 page(s). Nothing was printed." ] ||
    fail "--pages 4-: '$err'"
[ -e "$work/past.pdf" ] && fail "a PDF was written for pages past the end"
run --print "$report" --printer "pdf:$work/part.pdf" --pages 3,7-9
[ "$status" -eq 0 ] && [ "$(pdfinfo "$work/part.pdf" | awk '/^Pages:/ {print $2}')" = 1 ] ||
    fail "--pages 3,7-9: status $status: $err"
# What the job has to say beyond that it printed goes to the standard error stream as notes, only
# when there is something to say; the print still succeeds.
grep -q 'note:' <<<"$err" && fail "notes for a job with nothing to note: $err"
long_line=$(head -c 5000 /dev/zero | tr '\0' A)
printf ' first\n %s\n %s\n' "$long_line" "$long_line" >"$work/long.txt"
run --print "$work/long.txt" --printer "pdf:$work/long.pdf"
[ "$status" -eq 0 ] || fail "print with long lines: status $status: $err"
[ "$(grep -c '^tarnelle: note: ' <<<"$err")" = 1 ] &&
    grep -qx 'tarnelle: note: 2 lines longer than 4096 characters were cut.' <<<"$err" ||
    fail "no note of the cut lines: $err"

# The private CUPS queue, by name.
if [ -n "${TARNELLE_CUPS_QUEUE:-}" ]; then
    before=$(lpstat -W completed -o "$TARNELLE_CUPS_QUEUE" | wc -l)
    rm -f "$TARNELLE_CUPS_OUTPUT"
    run --print "$report" --printer "$TARNELLE_CUPS_QUEUE"
    [ "$status" -eq 0 ] || fail "print to the CUPS queue: status $status: $err"
    completed() { [ "$(lpstat -W completed -o "$TARNELLE_CUPS_QUEUE" | wc -l)" -gt "$before" ]; }
    wait_until 30 completed ||
        fail "the job did not complete: $(lpstat -l -o "$TARNELLE_CUPS_QUEUE")"
    head -c 4 "$TARNELLE_CUPS_OUTPUT" | grep -q '%!PS' || fail "the queue wrote no PostScript"
    grep -q '^%%Pages: 3' "$TARNELLE_CUPS_OUTPUT" ||
        fail "the queue's output is not 3 pages: $(grep '%%Pages' "$TARNELLE_CUPS_OUTPUT")"
    grep -q '^%%Title: Report.TXT' "$TARNELLE_CUPS_OUTPUT" ||
        fail "the document is not titled: $(grep -a '%%Title' "$TARNELLE_CUPS_OUTPUT")"
    grep -q "^$TARNELLE_CUPS_QUEUE .* Report.TXT " "$TARNELLE_CUPS_PAGE_LOG" ||
        fail "the job is not named after the file: $(cat "$TARNELLE_CUPS_PAGE_LOG")"
else
    fail "run through tests/print/cups-queue.sh, which starts the CUPS server"
fi

# Errors: status and message on the standard error stream.
check_error() {
    local want_status=$1 want_text=$2
    shift 2
    run "$@"
    [ "$status" -eq "$want_status" ] || fail "$*: status $status, not $want_status ($err)"
    grep -qF -- "$want_text" <<<"$err" || fail "$*: message '$err' lacks '$want_text'"
}
check_error 1 "tarnelle: Cannot open \"$work/missing.txt\": No such file or directory" \
    --print "$work/missing.txt" --printer "pdf:$work/x.pdf"
[ -e "$work/x.pdf" ] && fail "a PDF was written for a missing file"
# A compressed report is refused, not printed as pages of noise.
gzip -c "$report" >"$work/Report.TXT.gz"
check_error 1 "tarnelle: $work/Report.TXT.gz is compressed (gzip); Tarnelle cannot read compressed files yet." \
    --print "$work/Report.TXT.gz" --printer "pdf:$work/x.pdf"
[ "$(cat "$work/err")" = "tarnelle: $work/Report.TXT.gz is compressed (gzip); Tarnelle cannot read compressed files yet." ] ||
    fail "a compressed file: $(cat "$work/err")"
[ -e "$work/x.pdf" ] && fail "a PDF was written for a compressed file"
check_error 1 'tarnelle: There is no printer "no-such-queue"' --print "$report" --printer no-such-queue
# A PDF file that cannot be written says why.
check_error 1 "tarnelle: Cannot write \"$work\": it is a folder." --print "$report" --printer "pdf:$work"
check_error 1 "tarnelle: Cannot write \"$work/none/x.pdf\": its folder does not exist." \
    --print "$report" --printer "pdf:$work/none/x.pdf"
check_error 1 "tarnelle: Cannot write \"$report/x.pdf\": \"$report\" is a file, not a folder." \
    --print "$report" --printer "pdf:$report/x.pdf"
for range in 3-1 0-2 0 x 1-2-3 1,,3; do
    check_error 2 "Invalid page range \"$range\"" --print "$report" --pages="$range" \
        --printer "pdf:$work/x.pdf"
done
check_error 2 'Invalid number of copies "0"' --print "$report" --copies 0
check_error 2 '--print needs the FILE to print' --print
check_error 2 '--printer, --copies and --pages go with --print' "$report" --pages 1-2
check_error 2 'Unknown option' --frobnicate

# The window needs a display: without one it says so, in its own words.
check_error 1 "tarnelle: no display; use --print FILE to print without one" "$report"
[ "$(cat "$work/err")" = "tarnelle: no display; use --print FILE to print without one" ] ||
    fail "no display: $(cat "$work/err")"
DISPLAY=:9876 check_error 1 "tarnelle: no display; use --print FILE to print without one" "$report"

# Opening a file named at start: the window shows it, as Open does.
start_display 1280x800
app_err=$work/err
start_app "$t" "$report" 2>"$app_err"
# The caption names the file as it is on disk.
window=$(window_named "\\[$report\\]") || fail "no window with the file in its caption$(app_said)"
close_through_menu "$window"
grep -qx "Path Name=$work/" "$work/bin/quendle.ini" || fail "the file's folder was not kept"
echo "command line of the real executable: ok"
