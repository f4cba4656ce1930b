#!/usr/bin/env bash
# One report page per sheet from the command line: three report pages of 66 lines and 133 columns
# print on exactly three sheets with --fit page in flowing text (--control basic) and on ASA forms
# (--control asa, where the form already holds a page), on Letter and on A4; each sheet holds its
# page's first and last line. A report of short pages is not enlarged: it prints in the size the
# settings chose. The size and orientation chosen are not news: stderr stays empty. A job log whose
# report pages run on past the form prints them over the sheets they need, rows never squeezed
# together, and says so on stderr.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

# A copy of its own, so that its settings file is the one written here; no display needed.
mkdir "$work/bin"
cp "$exe" "$work/bin/tarnelle"
exe=$work/bin/tarnelle
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR

run() { "$exe" "$@" 2>"$work/err" || fail "tarnelle $* failed: $(cat "$work/err")"; }

# report PAGES LINES COLUMNS: PAGES report pages of LINES lines, COLUMNS wide after the code: "1"
# on each page's first line, P<page>L<line> at the start of each.
report() {
    awk -v pages="$1" -v lines="$2" -v columns="$3" 'BEGIN {
        for (p = 1; p <= pages; p++)
            for (l = 1; l <= lines; l++) {
                text = sprintf("P%dL%d ", p, l)
                while (length(text) < columns) text = text "x"
                printf "%s%s\r\n", (l == 1 ? "1" : " "), text
            }
    }'
}
report 3 66 133 >"$work/report.txt"
report 3 40 80 >"$work/short.txt"

settings() {
    printf '[Font]\nFont Size=10\n[Page Setup]\nPaper Size=%s\n' "$1" >"$work/bin/quendle.ini"
}

# sheets PDF: the PDF's page count.
sheets() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }

for paper in Letter A4; do
    settings "$paper"
    for control in basic asa; do
        pdf=$work/$control-$paper.pdf
        args=(--control "$control" --print "$work/report.txt" --printer "pdf:$pdf")
        [ "$control" = asa ] || args+=(--fit page)
        run "${args[@]}"
        [ "$(sheets "$pdf")" = 3 ] ||
            fail "$control on $paper: $(sheets "$pdf") sheets for 3 report pages ($(cat "$work/err"))"
        for page in 1 2 3; do
            text=$(pdftotext -f "$page" -l "$page" "$pdf" -)
            for line in 1 66; do
                grep -q "P${page}L${line} " <<<"$text" ||
                    fail "$control on $paper: sheet $page does not hold line $line of its page"
            done
        done
        grep -q "^Page size: *[0-9.]* x [0-9.]* pts" <(pdfinfo "$pdf") ||
            fail "$control on $paper: no page size"
    done
done

# A Fit Page job that printed every report page as it is writes nothing on stderr, though it
# chose the size and turned the paper.
settings Letter
run --control basic --fit page --print "$work/report.txt" --printer "pdf:$work/note.pdf"
[ ! -s "$work/err" ] || fail "a plain Fit Page run wrote on stderr: $(cat "$work/err")"
size=$(pdfinfo "$work/note.pdf" | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p')
awk -v s="$size" 'BEGIN { split(s, a, " "); exit !(a[1] > a[2]) }' ||
    fail "the 133-column report did not print landscape: $size"

# Pages that fit at the chosen size print at that size, not larger: their words are as high as
# those of the same report printed without Fit Page.
run --control basic --fit page --print "$work/short.txt" --printer "pdf:$work/short.pdf"
[ ! -s "$work/err" ] || fail "a Fit Page run of short pages wrote on stderr: $(cat "$work/err")"
[ "$(sheets "$work/short.pdf")" = 3 ] || fail "the 40-line pages took $(sheets "$work/short.pdf") sheets"
run --control basic --print "$work/short.txt" --printer "pdf:$work/plain.pdf"
height() { words "$1" | awk '$4 == "P1L1" && !found { print $3 - $2; found = 1 }'; }
fitted=$(height "$work/short.pdf")
plain=$(height "$work/plain.pdf")
if [ -z "$fitted" ] || [ "$fitted" != "$plain" ]; then
    fail "the 40-line pages were not printed at 10 Point: words $fitted high, not $plain"
fi

# A job log: two report pages of 251 lines, a "1" line and 250 more, running on past the 66-line
# form as the host carries on over the form's end. No size puts one on a sheet: the form keeps
# its 66 lines and they print on 8 sheets, as without Fit Page, and the note says so.
report 2 251 100 >"$work/joblog.txt"
run --control asa --fit page --print "$work/joblog.txt" --printer "pdf:$work/joblog.pdf"
[ "$(sheets "$work/joblog.pdf")" = 8 ] ||
    fail "the job log printed on $(sheets "$work/joblog.pdf") sheets, not 8"
[ "$(cat "$work/err")" = "tarnelle: note: 2 report pages were longer than a sheet and print over 8 sheets." ] ||
    fail "the job log's note: $(cat "$work/err")"
grep -q "P2L1 " <(pdftotext -f 5 -l 5 "$work/joblog.pdf" -) || fail "the second report page does not start sheet 5"
# No two rows of a sheet closer than the words are high.
words "$work/joblog.pdf" | sort -k1,1n -k2,2n | awk '
    { if ($3 - $2 > high) high = $3 - $2 }
    $1 == page && $2 - top > 0.5 { gap = $2 - top; if (closest == "" || gap < closest) closest = gap }
    $1 != page || $2 - top > 0.5 { page = $1; top = $2 }
    END { if (closest < high * 0.95) { print closest " apart, " high " high"; exit 1 } }' >"$work/rows" ||
    fail "the job log's rows overlap: $(cat "$work/rows")"

echo "fit_page: ok"
