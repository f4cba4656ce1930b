#!/usr/bin/env bash
# The real executable, copied into a temporary folder so that its settings file lands there,
# started on a virtual display and closed as a user closes it (Alt+F, X).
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
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
unset QT_QPA_PLATFORM

cp "$exe" "$work/tarnelle"

# Starts Tarnelle, waits for its window, closes it through the File menu, waits for the end.
run_and_exit() {
    "$work/tarnelle" &
    app_pid=$!
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarnelle' | head -n 1) ||
        fail "no Tarnelle window"
    sleep 0.5
    xdotool getwindowgeometry "$window" >"$work/geometry"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+f
    sleep 0.3
    xdotool key x
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "Tarnelle did not close on Alt+F, X"
    wait "$app_pid" || fail "Tarnelle ended with an error"
    app_pid=
}

# First run: no settings file; closing writes the twelve keys and the page set-up's seven.
run_and_exit
ini=$work/quendle.ini
[ -f "$ini" ] || fail "no quendle.ini after closing"
keys=$(grep -c '=' "$ini")
[ "$keys" -eq 19 ] || fail "expected 19 keys, found $keys"
for key in "Show Fixed Pitch Only=1" "Use Mainframe Control Codes=1" "Print Line Numbers=0" \
    "Default Orientation=Portrait" "Font Name=Courier New" "Font Size=8" "Font Style=Regular" \
    "Path Name=" "Fit Width=0" "Header Left=" "Footer Right="; do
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
[Mine]
Keep=this
INI
run_and_exit
grep -q 'Position: 60,40' "$work/geometry" || fail "window not placed: $(cat "$work/geometry")"
grep -q 'Geometry: 700x450' "$work/geometry" || fail "window not sized: $(cat "$work/geometry")"
for key in "Show Fixed Pitch Only=0" "Use Mainframe Control Codes=0" "Print Line Numbers=1" \
    "Default Orientation=Landscape" "Left=60" "Top=40" "Height=450" "Width=700" \
    "Font Name=DejaVu Sans Mono" "Font Size=12" "Font Style=Bold" "Path Name=" "Keep=this"; do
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
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarnelle' | head -n 1) ||
    fail "no Tarnelle window"
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key x
box=
for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name '^Tarnelle$' | grep -v "^$window$" | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "no error box on closing: $(xdotool search --name . 2>/dev/null | while read w; do echo "$w=$(xdotool getwindowname $w)"; done; cat "$work.err")"
sleep 0.3
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the window did not close after the error"
wait "$app_pid" || true
app_pid=
chmod 0755 "$work"
grep -qF "Unable to write to $ini" "$work.err" || fail "error text: $(cat "$work.err")"
rm -f "$work.err"
cmp -s "$ini" "$work/before.ini" || fail "the settings file changed: $(cat "$ini")"
echo "settings round trip through the real executable: ok"
