#!/usr/bin/env bash
# A host report printed as it is against the same report printed as plain text, both to PDF by
# the real executable from its command line: LINES (1 000 000 unless given) records of an EBCDIC
# 037 FB-133 report with ASA codes, in 66-line report pages, printed with --control asa --fit page
# --bands green, and the same file with --control off and nothing else. RUNS alternating runs of
# each (5 unless given); prints every run, the medians, and the ratios of time and PDF size.
#
# report_bench.sh EXECUTABLE [LINES] [RUNS]
set -euo pipefail

exe=$1
lines=${2:-1000000}
runs=${3:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of its own, so that the settings file it reads and writes is the one made here.
mkdir "$work/bin"
cp "$exe" "$work/bin/tarnelle"
exe=$work/bin/tarnelle
export QT_QPA_PLATFORM=offscreen

# Each report page: a "1" record, a heading, a "0" record, then detail records to line 66.
awk -v n="$lines" 'BEGIN {
    for (i = 0; i < n; i++) {
        line = i % 64
        if (line == 0) code = "1"; else if (line == 2) code = "0"; else code = " "
        text = sprintf("%08d ACCOUNT %06d  DEBIT %12.2f  CREDIT %12.2f  BALANCE %12.2f  BRANCH %04d",
            i, i % 999983, (i * 7) % 100000 / 3, (i * 13) % 100000 / 7, (i * 17) % 1000000 / 9,
            i % 9973)
        printf "%s%-132.132s", code, text
    }
}' | iconv -f ASCII -t IBM037 >"$work/report.fb"

seconds() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

host_times=()
text_times=()
for ((run = 1; run <= runs; run++)); do
    start=$(seconds)
    "$exe" --records fb:133 --encoding ibm037 --control asa --fit page --bands green \
        --print "$work/report.fb" --printer "pdf:$work/host.pdf" 2>"$work/err" \
        || { echo "the host report did not print: $(cat "$work/err")"; exit 1; }
    host=$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { print b - a }')
    start=$(seconds)
    "$exe" --records fb:133 --encoding ibm037 --control off \
        --print "$work/report.fb" --printer "pdf:$work/text.pdf" 2>"$work/err" \
        || { echo "the text did not print: $(cat "$work/err")"; exit 1; }
    text=$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { print b - a }')
    printf 'run %d: host report %.2f s, as text %.2f s\n' "$run" "$host" "$text"
    host_times+=("$host")
    text_times+=("$text")
done

host_median=$(printf '%s\n' "${host_times[@]}" | median)
text_median=$(printf '%s\n' "${text_times[@]}" | median)
pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
host_size=$(stat -c %s "$work/host.pdf")
text_size=$(stat -c %s "$work/text.pdf")
printf 'Report: %d records, EBCDIC 037 FB-133, %.1f MB\n' "$lines" \
    "$(awk -v s="$(stat -c %s "$work/report.fb")" 'BEGIN { print s / 1e6 }')"
printf 'median of %d: host report (asa, fit page, green bands) %.2f s, %d pages, %.1f MB PDF\n' \
    "$runs" "$host_median" "$(pages "$work/host.pdf")" "$(awk -v s="$host_size" 'BEGIN { print s / 1e6 }')"
printf '               as text (--control off)               %.2f s, %d pages, %.1f MB PDF\n' \
    "$text_median" "$(pages "$work/text.pdf")" "$(awk -v s="$text_size" 'BEGIN { print s / 1e6 }')"
awk -v a="$host_median" -v b="$text_median" -v c="$host_size" -v d="$text_size" \
    'BEGIN { printf "host / text: time %.3f, size %.3f\n", a / b, c / d }'
