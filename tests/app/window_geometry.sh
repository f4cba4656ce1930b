#!/usr/bin/env bash
# The main window's place and size under a real window manager (openbox): the settings file
# holds the outer frame, and start, Exit, start gives back exactly the same numbers. Three
# starts in a row from no settings file, and three from a prepared one.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

start_display 1280x800
start_wm
cp "$exe" "$work/tarnelle"
ini=$work/quendle.ini

# Starts Tarnelle, waits until its frame is `expected` ("left top width height"), closes it
# through the File menu and waits for the end.
run_and_exit() {
    local expected=$1 window
    start_app "$work/tarnelle"
    window=$(window_named '^Tarnelle') || fail "no Tarnelle window"
    wait_until 10 frame_is "$window" "$expected" ||
        fail "frame is '$(outer_frame "$window")', expected '$expected'"
    close_through_menu "$window"
}

frame_is() { [ "$(outer_frame "$1")" = "$2" ]; }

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
