#!/usr/bin/env bash
# The main window's place and size under a real window manager (openbox): the settings file
# holds the outer frame, and start, Exit, start gives back exactly the same numbers. Three
# starts in a row from no settings file, and three from a prepared one.
set -euo pipefail
exe=$1
work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
unset QT_QPA_PLATFORM

# openbox announces itself on the root window once it manages the screen.
HOME=$work openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

cp "$exe" "$work/tarnelle"
ini=$work/quendle.ini

# The outer frame of a client window: its place on the root window less the frame extents the
# window manager announced, its size plus them. Empty until the window is framed.
outer_frame() {
    local window=$1 extents x y w h
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$extents" ] || return 0
    IFS=, read -r left right top bottom <<<"$extents"
    eval "$(xwininfo -id "$window" | awk '
        /Absolute upper-left X:/ { print "x=" $4 }
        /Absolute upper-left Y:/ { print "y=" $4 }
        /Width:/ { print "w=" $2 }
        /Height:/ { print "h=" $2 }')"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# Starts Tarnelle, waits until its frame is `expected` ("left top width height"), closes it
# through the File menu and waits for the end.
run_and_exit() {
    local expected=$1 window frame=
    "$work/tarnelle" &
    app_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarnelle' | head -n 1) ||
        fail "no Tarnelle window"
    for _ in $(seq 100); do
        frame=$(outer_frame "$window")
        [ "$frame" = "$expected" ] && break
        sleep 0.05
    done
    [ "$frame" = "$expected" ] || fail "frame is '$frame', expected '$expected'"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+f
    for _ in $(seq 100); do
        xdotool search --onlyvisible --class tarnelle 2>/dev/null | grep -vqx "$window" && break
        sleep 0.05
    done
    xdotool key x
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "Tarnelle did not close on Alt+F, X"
    wait "$app_pid" || fail "Tarnelle ended with an error"
    app_pid=
}

position() { sed -n '/^\[Position\]/,/^\[/p' "$ini" | grep -E '^(Left|Top|Height|Width)='; }

# No settings file: the defaults, 500 x 300 at 100,100, outer frame.
run_and_exit "100 100 500 300"
[ "$(position)" = $'Left=100\nTop=100\nHeight=300\nWidth=500' ] ||
    fail "first start saved: $(position)"
for run in 2 3; do
    cp "$ini" "$work/before.ini"
    run_and_exit "100 100 500 300"
    cmp -s "$ini" "$work/before.ini" || fail "start $run changed the file: $(position)"
done

# A prepared place and size, three times.
sed -i -e 's/^Left=.*/Left=60/' -e 's/^Top=.*/Top=40/' -e 's/^Height=.*/Height=400/' \
    -e 's/^Width=.*/Width=700/' "$ini"
for run in 1 2 3; do
    cp "$ini" "$work/before.ini"
    run_and_exit "60 40 700 400"
    cmp -s "$ini" "$work/before.ini" || fail "prepared start $run changed the file: $(position)"
done
echo "window place and size under openbox: ok"
