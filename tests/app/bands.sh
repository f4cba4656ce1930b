#!/usr/bin/env bash
# Banded paper from the command line and the Options menu: --bands prints on it for its run and
# leaves the saved tint alone, a tint it does not know is refused with the value named, and a
# tint chosen in the window's Bands menu (Alt+O, B, then the tint's letter) is the one saved.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

# A copy of its own, so that its settings file is the one written here.
mkdir "$work/bin"
cp "$exe" "$work/bin/tarnelle"
exe=$work/bin/tarnelle
ini=$work/bin/quendle.ini
printf '[Report Format]\nBands=Grey\nBand Lines=4\n' >"$ini"
cp "$ini" "$work/saved.ini"

report=$work/report.txt
{
    printf '1PAGE ONE\n'
    for i in $(seq 1 20); do printf ' LINE %s\n' "$i"; done
} >"$report"

# colour_at PDF WORD: the colour of the first sheet, as "R G B", a little right of the word WORD
# and halfway down it: the paper behind its line, clear of any glyph.
colour_at() {
    local box
    box=$(pdftotext -f 1 -l 1 -bbox "$1" - | awk -v w=">$2</word>" 'index($0, w) && !found {
        for (i = 1; i <= NF; i++) { split($i, kv, "\""); v[substr($i, 1, 4)] = kv[2] }
        printf "%d %d", v["xMax"] + 30, (v["yMin"] + v["yMax"]) / 2; found = 1 }')
    [ -n "$box" ] || fail "$1: no word $2 on the first sheet"
    pdftoppm -r 72 -f 1 -l 1 -x "${box% *}" -y "${box#* }" -W 1 -H 1 "$1" | tail -c 3 | od -An -tu1 | xargs
}

# ---- Without a display ----
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR
# The sheet's lines: PAGE ONE is line 1, LINE n line n + 1; the saved band holds 4 lines, so lines
# 1-4 are tinted (LINE 3 the last of them) and 5-8 white (LINE 4 the first).
declare -A tinted=([green]="219 240 219" [gray]="240 240 240" [NONE]="255 255 255")
for tint in green gray NONE; do
    "$exe" --bands "$tint" --print "$report" --printer "pdf:$work/$tint.pdf" 2>"$work/err" ||
        fail "--bands $tint --print failed: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "--bands $tint --print said: $(cat "$work/err")"
    grep -q 'LINE 20' <(pdftotext "$work/$tint.pdf" -) ||
        fail "--bands $tint: the text is not on the sheet: $(pdftotext "$work/$tint.pdf" - | head -n 3)"
    [ "$(colour_at "$work/$tint.pdf" 3)" = "${tinted[$tint]}" ] ||
        fail "--bands $tint: line 4 is $(colour_at "$work/$tint.pdf" 3), not ${tinted[$tint]}"
    [ "$(colour_at "$work/$tint.pdf" 4)" = "255 255 255" ] ||
        fail "--bands $tint: line 5 is $(colour_at "$work/$tint.pdf" 4), not white"
    cmp -s "$ini" "$work/saved.ini" || fail "--bands $tint changed the settings: $(cat "$ini")"
done

status=0
"$exe" --bands purple --print "$report" --printer "pdf:$work/purple.pdf" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "--bands purple: status $status, not 2"
grep -qF 'Invalid bands "purple": use none, green, blue or grey.' "$work/err" ||
    fail "--bands purple said: $(cat "$work/err")"
[ ! -e "$work/purple.pdf" ] || fail "--bands purple still printed"

"$exe" --help >"$work/help" 2>"$work/err" || fail "--help failed: $(cat "$work/err")"
grep -q -- '--bands <TINT>' "$work/help" || fail "--help does not offer --bands: $(cat "$work/help")"

# ---- In the window ----
start_display 1280x800
start_wm
app_err=$work/err
: >"$app_err"

menus_open() {
    [ "$(for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -c '_NET_WM_WINDOW_TYPE_DROPDOWN_MENU'
    done | awk '{ n += $1 } END { print n + 0 }')" -ge "$1" ]
}

# A run with --bands, closed as it opened: the saved tint stays.
start_app "$exe" --bands blue "$report" 2>"$app_err"
window=$(window_of_type NORMAL) || fail "no Tarnelle window$(app_said)"
close_through_menu "$window"
grep -qx 'Bands=Grey' "$ini" || fail "--bands blue in the window changed the saved tint: $(cat "$ini")"
grep -qx 'Band Lines=4' "$ini" || fail "the band lines were not kept: $(cat "$ini")"

# A run with --bands where the user chooses Green in the menu: Green is saved.
start_app "$exe" --bands blue "$report" 2>"$app_err"
window=$(window_of_type NORMAL) || fail "no Tarnelle window$(app_said)"
focus "$window"
xdotool key --clearmodifiers alt+o
wait_until 20 menus_open 1 || fail "Alt+O opened no menu$(app_said)"
xdotool key b
wait_until 20 menus_open 2 || fail "B opened no Bands menu$(app_said)"
xdotool key g
wait_until 20 eval '! menus_open 1' || fail "G did not choose a tint$(app_said)"
close_through_menu "$window"
grep -qx 'Bands=Green' "$ini" || fail "the tint chosen in the menu was not saved: $(cat "$ini")"
grep -qx 'Band Lines=4' "$ini" || fail "the band lines were not kept: $(cat "$ini")"
echo "banded paper from the command line and the menu: ok"
