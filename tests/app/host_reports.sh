#!/usr/bin/env bash
# Reports as they come off a mainframe by a binary transfer: EBCDIC, records without line ends.
# The same report as fixed records of 133 bytes in code page 037, as variable records with
# record descriptors, and in code page 1047 (which has its brackets elsewhere) opens by itself:
# --to-text gives the report back and --print puts its text on paper. A record chain broken at
# its 11th record is reported with that descriptor's offset, and nothing is written.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

# A copy of its own, so that its settings file is the one written here; no display needed.
mkdir "$work/bin"
cp "$exe" "$work/bin/tarnelle"
exe=$work/bin/tarnelle
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR

# The report in ASCII, one record a line, its carriage-control code in column 1.
report_lines() {
    local page row
    for page in 1 2 3; do
        printf '1%-40s%s\n' "ACME STORES [WEEKLY] SALES REPORT" "PAGE $page"
        printf '0%-12s%-30s%12s\n' "STORE" "ITEM" "AMOUNT"
        for row in $(seq 1 20); do
            printf ' %-12s%-30s%12s\n' "S$((page * 100 + row))" "ITEM-$page-$row [A]" \
                "$((row * 37)).$((row % 10))0"
        done
        printf -- '-%-42s%12s\n' "TOTAL FOR PAGE $page" "$((page * 777)).00"
    done
}
report_lines >"$work/report.txt"
records=$(wc -l <"$work/report.txt")

# fixed CODEPAGE: the report as records of 133 bytes, padded with the code page's blank.
fixed() {
    local line
    while IFS= read -r line; do
        printf '%-133s' "$line" | iconv -f ASCII -t "$1"
    done <"$work/report.txt"
}

# A record descriptor word for `length` bytes of data: the length with the descriptor itself,
# big-endian, then two zero bytes.
rdw() {
    local size=$(($1 + 4))
    # shellcheck disable=SC2059 # the format is built to hold the bytes
    printf "\\x$(printf %02x $((size >> 8)))\\x$(printf %02x $((size & 255)))\\x00\\x00"
}

# variable CODEPAGE [LINES]: the report (or the lines of file LINES) as variable records, each
# led by its descriptor.
variable() {
    local line
    while IFS= read -r line; do
        rdw "${#line}"
        printf '%s' "$line" | iconv -f ASCII -t "$1"
    done <"${2:-$work/report.txt}"
}

fixed IBM037 >"$work/fb133.bin"
variable IBM037 >"$work/vb.bin"
fixed IBM1047 >"$work/fb1047.bin"
[ "$(wc -c <"$work/fb133.bin")" -eq $((records * 133)) ] || fail "the fixed file is not made right"
# The sample must hold the brackets that tell the two code pages apart.
head -c 133 "$work/fb1047.bin" | od -An -tx1 | grep -q 'ad' || fail "no 1047 bracket in the sample"

run() { "$exe" "$@" 2>"$work/err"; }

for file in fb133.bin vb.bin fb1047.bin; do
    # Back as text: the report, the code column kept, trailing blanks aside.
    run --to-text "$work/$file.txt" "$work/$file" ||
        fail "--to-text of $file failed: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "--to-text of $file said: $(cat "$work/err")"
    diff <(sed 's/ *$//' "$work/report.txt") <(sed 's/ *$//' "$work/$file.txt") >"$work/diff" ||
        fail "--to-text of $file is not the report: $(head -n 5 "$work/diff")"

    # On paper: every record's text, less its code column, on the pages in order; "1" starts
    # each page, so the three report pages are three sheets.
    run --print "$work/$file" --printer "pdf:$work/$file.pdf" ||
        fail "--print of $file failed: $(cat "$work/err")"
    pages=$(pdfinfo "$work/$file.pdf" | sed -n 's/^Pages: *//p')
    [ "$pages" = 3 ] || fail "$file printed on $pages pages, not 3"
    pdftotext -layout "$work/$file.pdf" - | tr -d '\f' | sed 's/^ *//; s/ *$//; s/  */ /g' >"$work/$file.pdf.txt"
    while IFS= read -r line; do
        text=$(printf '%s' "${line:1}" | sed 's/^ *//; s/ *$//; s/  */ /g')
        [ -z "$text" ] || grep -qxF -- "$text" "$work/$file.pdf.txt" ||
            fail "$file printed without the line '$text'"
    done <"$work/report.txt"
done

# The 1047 file shows its brackets as brackets, which 037 would have read as other characters.
grep -q 'ITEM-1-1 \[A\]' "$work/fb1047.bin.txt" || fail "the 1047 brackets did not come back"

# A chain broken at its 11th record: the descriptor's offset is the first ten records' bytes.
offset=0
for length in $(head -n 10 "$work/report.txt" | awk '{ print length($0) + 4 }'); do
    offset=$((offset + length))
done
{
    head -c "$offset" "$work/vb.bin"
    printf '\x00\x02\x00\x00'
    tail -c +$((offset + 5)) "$work/vb.bin"
} >"$work/broken.bin"
# Runs the command on the broken file and checks it ends with 1 and names the offset.
check_broken() {
    local status=0
    run "$@" || status=$?
    [ "$status" = 1 ] || fail "$1 of the broken file ended with $status, not 1"
    grep -q "^tarnelle: .*broken.bin.* $offset\b" "$work/err" ||
        fail "$1 of the broken file said '$(cat "$work/err")', not offset $offset"
}
check_broken --to-text "$work/broken.txt" "$work/broken.bin"
check_broken --print "$work/broken.bin" --printer "pdf:$work/broken.pdf"
[ ! -e "$work/broken.txt" ] || fail "--to-text of the broken file left a file"
[ ! -e "$work/broken.pdf" ] || fail "--print of the broken file left a PDF"
# An extract of 300 bookings by date, 1 to 25 March: its first column is the date's first digit,
# "0", "1" or "2", no carriage control. Printed, every date is whole, and the records run on
# from sheet to sheet as lines do rather than a "1" starting each.
for i in $(seq 0 299); do
    printf '%02d.03.2024 TRANSFER ACCOUNT %d AMOUNT %d.50\n' $((1 + i * 25 / 300)) \
        $((470000 + i * 13)) $((i * 7 % 5000))
done >"$work/dates.txt"
variable IBM037 "$work/dates.txt" >"$work/dates.bin"
run --print "$work/dates.bin" --printer "pdf:$work/dates.pdf" ||
    fail "--print of the dates failed: $(cat "$work/err")"
pdftotext -layout "$work/dates.pdf" "$work/dates.pdf.txt"
for day in 01 09 10 19 20 25; do
    grep -q "^ *$day\.03\.2024 TRANSFER" "$work/dates.pdf.txt" ||
        fail "the dates printed without $day.03.2024: $(grep -m 3 TRANSFER "$work/dates.pdf.txt")"
done
[ "$(grep -c '\.03\.2024 TRANSFER' "$work/dates.pdf.txt")" = 300 ] ||
    fail "not every booking printed: $(grep -c '\.03\.2024 TRANSFER' "$work/dates.pdf.txt")"
pages=$(pdfinfo "$work/dates.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" -le 10 ] || fail "300 bookings printed on $pages sheets"
run --to-text "$work/dates.out" "$work/dates.bin" || fail "--to-text of the dates: $(cat "$work/err")"
cmp -s "$work/dates.txt" "$work/dates.out" || fail "the dates as text: $(head -n 3 "$work/dates.out")"
echo "host reports from the command line: ok"
