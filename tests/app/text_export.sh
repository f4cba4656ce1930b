#!/usr/bin/env bash
# The real executable's --to-text with --encoding and --records: the text written, the format
# remembered for a file and the command line's own, and the exit codes a script sees.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

# A copy of its own, so that its settings file is the one written here.
mkdir "$work/bin"
cp "$exe" "$work/bin/tarnelle"
t=$work/bin/tarnelle
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR

run() {
    status=0
    "$t" "$@" >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}
quiet() {
    [ "$status" -eq 0 ] || fail "$1: status $status: $err"
    [ -z "$err$out" ] || fail "$1 was not silent: $out $err"
}
# Exits with `code` and says `message` (a fixed string) on the standard error stream.
refused() {
    local code=$1 message=$2
    shift 2
    run "$@"
    [ "$status" -eq "$code" ] || fail "$*: status $status, not $code: $err"
    grep -qF -- "$message" <<<"$err" || fail "$*: said '$err', not '$message'"
}

run --help
for word in --to-text --encoding --records ibm1148 'fb:N'; do
    grep -qF -- "$word" <<<"$out" || fail "--help does not mention $word: $out"
done

# A text file: every line end becomes LF, the text stays UTF-8, trailing blanks stay.
printf 'caf\xc3\xa9  \r\nline two\rthree\n' >"$work/text.txt"
run --to-text "$work/text.out" "$work/text.txt"
quiet "--to-text of a text file"
printf 'caf\xc3\xa9  \nline two\nthree\n' | cmp -s - "$work/text.out" || fail "text: $(od -c "$work/text.out")"

# An EBCDIC 037 report with line ends, made by iconv, read in the code page it is named with.
printf '1REPORT [A]\r TOTAL 12\r' | iconv -f ASCII -t IBM037 >"$work/ebcdic.dat"
run --to-text "$work/ebcdic.out" --encoding IBM037 --records lines "$work/ebcdic.dat"
quiet "--to-text in EBCDIC"
printf '1REPORT [A]\n TOTAL 12\n' | cmp -s - "$work/ebcdic.out" || fail "EBCDIC: $(cat "$work/ebcdic.out")"

# The same report as fixed records of 133 bytes, without line ends.
: >"$work/fb.dat"
for line in '1REPORT' ' FIRST LINE' '0SECOND' '-THIRD'; do
    printf '%-133s' "$line" | iconv -f ASCII -t IBM037 >>"$work/fb.dat"
done
run --to-text "$work/fb.out" --encoding ibm037 --records fb:133 "$work/fb.dat"
quiet "--to-text of fixed records"
printf '1REPORT\n FIRST LINE\n0SECOND\n-THIRD\n' | cmp -s - "$work/fb.out" \
    || fail "fixed records: $(cat "$work/fb.out")"
# A short last record: what was read opens, but a script hears of it and sees exit 1.
cp "$work/fb.dat" "$work/short.dat"
printf ' SHORT' | iconv -f ASCII -t IBM037 >>"$work/short.dat"
printf 'old\n' >"$work/short.out"
for action in --to-text --print; do
    if [ "$action" = --to-text ]; then
        run --to-text "$work/short.out" --encoding ibm037 --records fb:133 "$work/short.dat"
    else
        run --print "$work/short.dat" --printer "pdf:$work/short.pdf" --encoding ibm037 \
            --records fb:133
    fi
    [ "$status" -eq 1 ] || fail "$action of a short last record: status $status: $err"
    grep -q '^tarnelle: .*short\.dat' <<<"$err" || fail "$action did not name the file: $err"
done
cmp -s <(printf 'old\n') "$work/short.out" || fail "--to-text wrote a file read only in part"

# The format remembered for the file is used; the command line's wins and is not remembered.
cat >"$work/bin/quendle.ini" <<INI
[Recent Formats]
File1=ibm037|lines|$work/ebcdic.dat
INI
cp "$work/bin/quendle.ini" "$work/settings-before"
run --to-text "$work/remembered.out" "$work/ebcdic.dat"
quiet "--to-text with a remembered format"
cmp -s "$work/ebcdic.out" "$work/remembered.out" || fail "not remembered: $(cat "$work/remembered.out")"
run --to-text "$work/override.out" --encoding ibm1047 "$work/ebcdic.dat"
quiet "--to-text with --encoding over a remembered format"
# 1047 has its brackets elsewhere: 037's read as other characters.
grep -qF '[A]' "$work/override.out" && fail "--encoding did not win: $(cat "$work/override.out")"
grep -qF 'TOTAL 12' "$work/override.out" || fail "--encoding ibm1047: $(cat "$work/override.out")"
cmp -s "$work/bin/quendle.ini" "$work/settings-before" || fail "the settings file was written"

# Usage errors: exit 2, with the values that would do.
refused 2 "Invalid code page \"latin9\": use one of auto|utf-8|windows-1252|ibm037|" \
    --to-text "$work/x.out" --encoding latin9 "$work/text.txt"
refused 2 'Invalid records "fb:0": use one of auto|lines|fb:N|vb, with N from 1 to 32760.' \
    --print "$work/text.txt" --records fb:0
refused 2 'Invalid records "fb:32761"' "$work/text.txt" --records fb:32761
for other in --print '--printer=pdf:x.pdf' '--copies=2' '--pages=1'; do
    refused 2 "--to-text does not go with --print, --printer, --copies or --pages." \
        --to-text "$work/x.out" "$other" "$work/text.txt"
done
[ ! -e "$work/x.out" ] || fail "a refused command line wrote its target"

# Failures: exit 1 with the reason, and the target as it was.
printf 'old\n' >"$work/kept.txt"
refused 1 "tarnelle: $work/text.txt is the file being read." \
    --to-text "$work/text.txt" "$work/text.txt"
cmp -s <(printf 'caf\xc3\xa9  \r\nline two\rthree\n') "$work/text.txt" || fail "the source was written"
(cd "$work" && refused 1 "tarnelle: ./text.txt is the file being read." \
    --to-text ./text.txt text.txt)
refused 1 "tarnelle: " --to-text "$work/kept.txt" "$work/missing.txt"
refused 1 "tarnelle: " --to-text "$work/no/such/folder/out.txt" "$work/text.txt"
cmp -s <(printf 'old\n') "$work/kept.txt" || fail "a failed export changed its target"
[ -z "$(find "$work" -name '*.tmp-*')" ] || fail "a partial file was left: $(find "$work" -name '*.tmp-*')"

# Compressed files are refused, each by its own signature: exit 1, the reason, nothing written.
# "BZh" alone is text a report may start with.
printf '1DAILY REPORT\n TOTAL 12\n' >"$work/packed.txt"
for tool in gzip xz zstd bzip2; do
    "$tool" -c "$work/packed.txt" >"$work/packed.$tool" 2>/dev/null
    refused 1 "tarnelle: $work/packed.$tool is compressed ($tool); Tarnelle cannot read compressed files yet." \
        --to-text "$work/packed.out" "$work/packed.$tool"
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "--to-text of $tool said more than the reason: $err"
    [ ! -e "$work/packed.out" ] || fail "--to-text of a $tool file wrote its target"
done
printf 'BZh9 BRANCH TOTALS\n BRANCH 1\n' >"$work/bzh.txt"
run --to-text "$work/bzh.out" "$work/bzh.txt"
quiet "--to-text of a text starting with BZh"
cmp -s "$work/bzh.txt" "$work/bzh.out" || fail "BZh text: $(cat "$work/bzh.out")"

# Machine codes with page-mode (AFP) data in records 3 and 5: left out of the text, as of the
# paper, and a script hears where the first one is. Its structured fields hold NULs and line
# ends, which would make the export binary.
rdw() {
    local size=$(($1 + 4))
    # shellcheck disable=SC2059 # the format is built to hold the bytes
    printf "\\x$(printf %02x $((size >> 8)))\\x$(printf %02x $((size & 255)))\\x00\\x00"
}
machine_record() { # CODE TEXT
    rdw $((${#2} + 1))
    # shellcheck disable=SC2059
    printf "\\x$1"
    printf '%s' "$2" | iconv -f ASCII -t IBM037
}
afp_record() {
    rdw 12
    printf '\x5a\x00\x0b\xd3\xa8\xaf\x00\x00\x15\x25\x00\x07'
}
{
    machine_record 09 'ACCOUNT SUMMARY'
    machine_record 09 'BALANCE 12.50'
    afp_record
    machine_record 09 'TOTAL 3'
    afp_record
    machine_record 09 'END OF REPORT'
} >"$work/afp.bin"
# Where record 3 starts: two records of 16 and 14 bytes, each after its descriptor.
afp_note="tarnelle: note: 2 records of page-mode (AFP) data were left out, the first record 3 at offset 38."
run --to-text "$work/afp.txt" --encoding ibm037 "$work/afp.bin"
[ "$status" -eq 0 ] || fail "--to-text with page-mode records: status $status: $err"
[ "$err" = "$afp_note" ] || fail "--to-text with page-mode records said '$err'"
printf ' ACCOUNT SUMMARY\n BALANCE 12.50\n TOTAL 3\n END OF REPORT\n' | cmp -s - "$work/afp.txt" ||
    fail "page-mode records in the text: $(od -c "$work/afp.txt")"
! LC_ALL=C grep -q '[^[:print:]]' "$work/afp.txt" || fail "control characters in the text"
[ "$(grep REPORT "$work/afp.txt" 2>&1)" = " END OF REPORT" ] ||
    fail "grep finds: $(grep REPORT "$work/afp.txt" 2>&1)"
run --print "$work/afp.bin" --encoding ibm037 --printer "pdf:$work/afp.pdf"
[ "$status" -eq 0 ] || fail "--print with page-mode records: status $status: $err"
[ "$err" = "$afp_note" ] || fail "--print with page-mode records said '$err'"

echo "text export: ok"
