#!/usr/bin/env bash
# The print preview's window under a real window manager (openbox): opened from the main window
# wherever that stands, it is wholly on the screen, title bar included; and the print dialog
# opened from it stands above it, with the main window below both; the preview keeps its place
# and size.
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

screen_width=1280
screen_height=800
Xvfb -displayfd 3 -screen 0 ${screen_width}x${screen_height}x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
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
report=$work/report.txt
for page in $(seq 1 40); do
    printf '1PAGE %d\r\n' "$page"
    for row in $(seq 1 20); do printf ' row %d of page %d\r\n' "$row" "$page"; done
done >"$report"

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

# The first visible window named `name`, waited for.
window_named() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# Where `window` stands in the window manager's stacking order, from the bottom.
stacking_index() {
    local index=0 id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr ',' ' '); do
        index=$((index + 1))
        [ $((id)) -eq "$1" ] && echo "$index" && return 0
    done
    return 0
}

on_screen() {
    local x y w h
    read -r x y w h <<<"$1"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le $screen_width ] &&
        [ $((y + h)) -le $screen_height ]
}

# Starts Tarnelle on the report, opens the preview from the File menu, checks where it stands,
# opens the print dialog from it, checks the stacking, and closes everything.
check_preview() {
    local main preview dialog frame= main_index preview_index dialog_index
    "$work/tarnelle" "$report" &
    app_pid=$!
    main=$(window_named '^Tarnelle') || fail "no Tarnelle window"
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers alt+f
    for _ in $(seq 100); do
        xdotool search --onlyvisible --class tarnelle 2>/dev/null | grep -vqx "$main" && break
        sleep 0.05
    done
    xdotool key v
    preview=$(window_named '^Print Preview$') || fail "no preview window"
    for _ in $(seq 100); do
        frame=$(outer_frame "$preview")
        [ -n "$frame" ] && on_screen "$frame" && break
        sleep 0.05
    done
    on_screen "$frame" || fail "preview frame '$frame' is not on the ${screen_width}x$screen_height screen"
    echo "main window $(outer_frame "$main"), preview $frame"

    xdotool windowactivate --sync "$preview" 2>/dev/null || xdotool windowfocus --sync "$preview"
    xdotool key --clearmodifiers alt+r
    dialog=$(window_named '^Print$') || fail "no print dialog"
    for _ in $(seq 100); do
        main_index=$(stacking_index "$main")
        preview_index=$(stacking_index "$preview")
        dialog_index=$(stacking_index "$dialog")
        [ -n "$dialog_index" ] && [ "$dialog_index" -gt "$preview_index" ] &&
            [ "$preview_index" -gt "$main_index" ] && break
        sleep 0.05
    done
    [ -n "$dialog_index" ] && [ "$dialog_index" -gt "$preview_index" ] ||
        fail "the print dialog is not above the preview (stacking $dialog_index, $preview_index)"
    [ "$preview_index" -gt "$main_index" ] ||
        fail "the main window is above the preview (stacking $main_index, $preview_index)"

    xdotool key --clearmodifiers Escape
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^Print$' >/dev/null 2>&1 || break
        sleep 0.05
    done
    # Counted and printed from, the preview still stands where and as large as it opened.
    [ "$(outer_frame "$preview")" = "$frame" ] ||
        fail "the preview moved or changed size: '$(outer_frame "$preview")', was '$frame'"
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers alt+f
    for _ in $(seq 100); do
        xdotool search --onlyvisible --class tarnelle 2>/dev/null |
            grep -vx -e "$main" -e "$preview" -q && break
        sleep 0.05
    done
    xdotool key x
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "Tarnelle did not close on Alt+F, X"
    wait "$app_pid" || fail "Tarnelle ended with an error"
    app_pid=
}

# The main window where it starts by default, then near each corner of the screen.
check_preview
for place in "0 0" "760 480" "0 480" "760 0"; do
    read -r left top <<<"$place"
    sed -i -e "s/^Left=.*/Left=$left/" -e "s/^Top=.*/Top=$top/" "$ini"
    check_preview
done
echo "preview window placement under openbox: ok"
