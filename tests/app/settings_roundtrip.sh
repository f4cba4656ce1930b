#!/usr/bin/env bash
# The real executable, copied into a temporary folder so that its settings file lands there,
# started on a virtual display and closed as a user closes it (Alt+F, X). Each step waits for
# the state it needs (a window shown, a menu open, a box up, the program gone), polling a few
# times a second up to a limit, and never for a fixed time, so a loaded machine only makes it
# slower.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

start_display 1280x800
cp "$exe" "$work/tarnelle"

# Starts Tarnelle, waits for its window (and, given one, for the geometry "X,Y WxH" the
# settings file asks for: the window is placed once it is shown), notes where it is, closes it
# through the File menu and waits for the end.
run_and_exit() {
    local expected=${1:-} window
    start_app "$work/tarnelle"
    window=$(window_of_type NORMAL) || fail "no Tarnelle window"
    wait_until 10 placed "$window" "$expected" || true
    close_through_menu "$window"
}

# Notes where the window is; true once that is the geometry "X,Y WxH" given, if one is.
placed() {
    xdotool getwindowgeometry "$1" >"$work/geometry"
    [ -z "$2" ] && return 0
    grep -q "Position: ${2% *} " "$work/geometry" && grep -q "Geometry: ${2#* }" "$work/geometry"
}

# First run: no settings file; closing writes the twelve keys, the page set-up's twelve and the
# report format's five (the carriage control is each file's own, kept with its format).
run_and_exit
ini=$work/quendle.ini
[ -f "$ini" ] || fail "no quendle.ini after closing"
keys=$(grep -c '=' "$ini")
[ "$keys" -eq 29 ] || fail "expected 29 keys, found $keys"
for key in "Show Fixed Pitch Only=1" "Use Mainframe Control Codes=1" "Print Line Numbers=0" \
    "Default Orientation=Portrait" "Font Name=Courier New" "Font Size=8" "Font Style=Regular" \
    "Path Name=" "Fit=None" "Header Left=" "Footer Right=" "Paper Size=" "Left Margin=0" \
    "Bottom Margin=0" "Form Lines=66" \
    "Channels=1:1,2:7,3:13,4:19,5:25,6:31,7:37,8:43,10:49,11:55,12:61,9:63" "Bands=None" \
    "Band Lines=3" "Show Bands in View=0"; do
    grep -qx "$key" "$ini" || fail "missing '$key' in: $(cat "$ini")"
done
! grep -q '^Carriage Control=' "$ini" || fail "a carriage control for every file: $(cat "$ini")"

# Second run: a prepared file is applied, and saved back as the window left it; the formats of
# files, those of earlier versions too, stay as they were.
cat >"$ini" <<'INI'
[Options]
Show Fixed Pitch Only=0
Use Mainframe Control Codes=0
Print Line Numbers=1
Default Orientation=Landscape
[Position]
Left=60
Top=40
Height=450
Width=700
[Font]
Font Name=DejaVu Sans Mono
Font Size=12
Font Style=Bold
[Path]
Path Name=/srv/reports/
[Page Setup]
Paper Size=Legal
Left Margin=1500
Top Margin=2000
Right Margin=1000
Bottom Margin=2500
[Report Format]
Carriage Control=Machine
Form Lines=88
Channels=1:1,2:9,12:80
Bands=blue
Band Lines=2
Show Bands in View=1
[Mine]
Keep=this
[Recent Formats]
File1=ibm273|fb:133|asa|60;1:1,2:9|/srv/reports/pay|roll.dat
File2=ibm037|vb|/srv/reports/old|entry.dat
INI
run_and_exit "60,40 700x450"
grep -q 'Position: 60,40' "$work/geometry" || fail "window not placed: $(cat "$work/geometry")"
grep -q 'Geometry: 700x450' "$work/geometry" || fail "window not sized: $(cat "$work/geometry")"
for key in "Show Fixed Pitch Only=0" "Use Mainframe Control Codes=0" "Print Line Numbers=1" \
    "Default Orientation=Landscape" "Left=60" "Top=40" "Height=450" "Width=700" \
    "Font Name=DejaVu Sans Mono" "Font Size=12" "Font Style=Bold" "Path Name=" "Keep=this" \
    "Paper Size=Legal" "Left Margin=1500" "Top Margin=2000" "Right Margin=1000" \
    "Bottom Margin=2500" "Form Lines=88" "Channels=1:1,2:9,12:80" \
    "Bands=Blue" "Band Lines=2" "Show Bands in View=1" \
    "File1=ibm273|fb:133|asa|60;1:1,2:9|/srv/reports/pay|roll.dat" \
    "File2=ibm037|vb|/srv/reports/old|entry.dat"; do
    grep -qx "$key" "$ini" || fail "missing '$key' in: $(cat "$ini")"
done

# Third run: the folder cannot be written. Closing shows "Unable to write to" with the file's
# full path, the old file stays as it was, and the window still closes. Permission bits do not
# stop root, so the program runs as an ordinary user then.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
# A key is missing, so the close has something to write.
grep -v '^Print Line Numbers=' "$ini" >"$work/before.ini"
cp "$work/before.ini" "$ini"
chmod 0644 "$ini"
app_err=$work/err
: >"$app_err"
chmod 0555 "$work"
start_app "${as_user[@]}" env HOME=/tmp "$work/tarnelle" 2>"$app_err"
window=$(window_of_type NORMAL) || fail "no Tarnelle window"
file_menu "$window" x
box=$(window_of_type DIALOG) || fail "no error box on closing: $(cat "$app_err")"
focus "$box"
xdotool key Return
wait_for_exit
wait "$app_pid" || true
app_pid=
chmod 0755 "$work"
grep -qF "Unable to write to $ini" "$app_err" || fail "error text: $(cat "$app_err")"
cmp -s "$ini" "$work/before.ini" || fail "the settings file changed: $(cat "$ini")"
echo "settings round trip through the real executable: ok"
