#!/usr/bin/env bash
# One report page per sheet from the command line: three report pages of 66 lines and 133 columns
# print on exactly three sheets with --fit page in flowing text (--control basic) and on ASA forms
# (--control asa, where the form already holds a page), on Letter and on A4; each sheet holds its
# page's first and last line. A report of short pages is not enlarged: it prints in the size the
# settings chose. The size and orientation chosen are not news: stderr stays empty.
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
        pdfinfo "$pdf" | grep -q "^Page size: *[0-9.]* x [0-9.]* pts" ||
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

# words PDF: every word of the PDF as "PAGE YMIN YMAX WORD", from pdftotext -bbox.
words() {
    pdftotext -bbox "$1" - | awk '
        /<page / { page++ }
        /<word / {
            match($0, /yMin="[^"]*"/); ymin = substr($0, RSTART + 6, RLENGTH - 7)
            match($0, /yMax="[^"]*"/); ymax = substr($0, RSTART + 6, RLENGTH - 7)
            text = $0; sub(/.*">/, "", text); sub(/<\/word>.*/, "", text)
            print page, ymin, ymax, text
        }'
}

# Pages that fit at the chosen size print at that size, not larger: their words are as high as
# those of the same report printed without Fit Page.
run --control basic --fit page --print "$work/short.txt" --printer "pdf:$work/short.pdf"
[ ! -s "$work/err" ] || fail "a Fit Page run of short pages wrote on stderr: $(cat "$work/err")"
[ "$(sheets "$work/short.pdf")" = 3 ] || fail "the 40-line pages took $(sheets "$work/short.pdf") sheets"
run --control basic --print "$work/short.txt" --printer "pdf:$work/plain.pdf"
height() { words "$1" | awk '$4 == "P1L1" { print $3 - $2; exit }'; }
[ -n "$(height "$work/short.pdf")" ] && [ "$(height "$work/short.pdf")" = "$(height "$work/plain.pdf")" ] ||
    fail "the 40-line pages were not printed at 10 Point: $(height "$work/short.pdf") high, not $(height "$work/plain.pdf")"

echo "fit_page: ok"
