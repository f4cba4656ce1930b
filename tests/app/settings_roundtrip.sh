#!/usr/bin/env bash
# The real executable, copied into a temporary folder so that its settings file lands there,
# started on a virtual display and closed as a user closes it (Alt+F, X). Each step waits for
# the state it needs (a window shown, a menu open, a box up, the program gone), polling a few
# times a second up to a limit, and never for a fixed time, so a loaded machine only makes it
# slower.
set -euo pipefail
exe=$1
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
unset QT_QPA_PLATFORM

cp "$exe" "$work/tarnelle"

# Prints the id of a shown window of the running program whose first _NET_WM_WINDOW_TYPE is
# $1 (NORMAL: the main window, DROPDOWN_MENU: a menu opened from the menu bar, DIALOG: a
# message box), once there is one; fails after 20 s.
wait_for_window() {
    local type=$1 window
    for _ in $(seq 200); do
        for window in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
            if xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null |
                grep -Eq "= _NET_WM_WINDOW_TYPE_$type(,|\$)"; then
                echo "$window"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# Waits until the program has ended, up to 20 s.
wait_for_exit() {
    for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

# Closes the main window $1 through the File menu: Alt+F, then X once the menu is open.
close_through_menu() {
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers alt+f
    wait_for_window DROPDOWN_MENU >/dev/null || fail "Alt+F opened no menu"
    xdotool key x
}

# Starts Tarnelle, waits for its window (and, given one, for the geometry "X,Y WxH" the
# settings file asks for: the window is placed once it is shown), notes where it is, closes it
# through the File menu and waits for the end.
run_and_exit() {
    local expected=${1:-} window
    "$work/tarnelle" &
    app_pid=$!
    window=$(wait_for_window NORMAL) || fail "no Tarnelle window"
    for _ in $(seq 100); do
        xdotool getwindowgeometry "$window" >"$work/geometry"
        [ -z "$expected" ] && break
        grep -q "Position: ${expected% *} " "$work/geometry" &&
            grep -q "Geometry: ${expected#* }" "$work/geometry" && break
        sleep 0.1
    done
    close_through_menu "$window"
    wait_for_exit || fail "Tarnelle did not close on Alt+F, X"
    wait "$app_pid" || fail "Tarnelle ended with an error"
    app_pid=
}

# First run: no settings file; closing writes the twelve keys and the page set-up's twelve.
run_and_exit
ini=$work/quendle.ini
[ -f "$ini" ] || fail "no quendle.ini after closing"
keys=$(grep -c '=' "$ini")
[ "$keys" -eq 24 ] || fail "expected 24 keys, found $keys"
for key in "Show Fixed Pitch Only=1" "Use Mainframe Control Codes=1" "Print Line Numbers=0" \
    "Default Orientation=Portrait" "Font Name=Courier New" "Font Size=8" "Font Style=Regular" \
    "Path Name=" "Fit Width=0" "Header Left=" "Footer Right=" "Paper Size=" "Left Margin=0" \
    "Bottom Margin=0"; do
    grep -qx "$key" "$ini" || fail "missing '$key' in: $(cat "$ini")"
done

# Second run: a prepared file is applied, and saved back as the window left it.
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
[Mine]
Keep=this
INI
run_and_exit "60,40 700x450"
grep -q 'Position: 60,40' "$work/geometry" || fail "window not placed: $(cat "$work/geometry")"
grep -q 'Geometry: 700x450' "$work/geometry" || fail "window not sized: $(cat "$work/geometry")"
for key in "Show Fixed Pitch Only=0" "Use Mainframe Control Codes=0" "Print Line Numbers=1" \
    "Default Orientation=Landscape" "Left=60" "Top=40" "Height=450" "Width=700" \
    "Font Name=DejaVu Sans Mono" "Font Size=12" "Font Style=Bold" "Path Name=" "Keep=this" \
    "Paper Size=Legal" "Left Margin=1500" "Top Margin=2000" "Right Margin=1000" \
    "Bottom Margin=2500"; do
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
chmod 0555 "$work"
"${as_user[@]}" env HOME=/tmp "$work/tarnelle" 2>"$work.err" &
app_pid=$!
window=$(wait_for_window NORMAL) || fail "no Tarnelle window"
close_through_menu "$window"
box=$(wait_for_window DIALOG) || fail "no error box on closing: $(cat "$work.err")"
xdotool windowfocus --sync "$box"
xdotool key Return
wait_for_exit || fail "the window did not close after the error"
wait "$app_pid" || true
app_pid=
chmod 0755 "$work"
grep -qF "Unable to write to $ini" "$work.err" || fail "error text: $(cat "$work.err")"
rm -f "$work.err"
cmp -s "$ini" "$work/before.ini" || fail "the settings file changed: $(cat "$ini")"
echo "settings round trip through the real executable: ok"
