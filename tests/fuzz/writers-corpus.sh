#!/usr/bin/env bash
# Replays the writers' fuzz corpus and regression inputs and reads every document written back:
# each PDF through qpdf --check, each PostScript document through Ghostscript. Fails on the first
# input the target itself rejects and on any document a reader finds fault with.
#
# Usage: writers-corpus.sh REPLAY_BINARY INPUT_DIR...
set -euo pipefail
replay=$1
shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

inputs=()
for dir in "$@"; do
    [ -d "$dir" ] || continue
    for file in "$dir"/*; do
        [ -f "$file" ] && inputs+=("$file")
    done
done
[ ${#inputs[@]} -gt 0 ] || { echo "no inputs found in $*"; exit 1; }
"$replay" "$out" "${inputs[@]}"

failed=0
checked=0
for pdf in "$out"/*.pdf; do
    [ -e "$pdf" ] || continue
    checked=$((checked + 1))
    if ! log=$(qpdf --check "$pdf" 2>&1); then
        echo "$(basename "$pdf"): qpdf --check failed:"
        printf '%s\n' "$log" | tail -n 20
        failed=$((failed + 1))
    fi
done
for ps in "$out"/*.ps; do
    [ -e "$ps" ] || continue
    checked=$((checked + 1))
    if ! log=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$ps" 2>&1) || [ -n "$log" ]; then
        echo "$(basename "$ps"): Ghostscript failed:"
        printf '%s\n' "$log" | tail -n 20
        failed=$((failed + 1))
    fi
done
echo "${#inputs[@]} inputs replayed, $checked documents read back, $failed with faults"
[ "$checked" -gt 0 ] && [ "$failed" -eq 0 ]
