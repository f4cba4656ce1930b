#!/usr/bin/env bash
# The print preview's window under a real window manager (openbox): opened from the main window
# wherever that stands, it is wholly on the screen, title bar included; and the print dialog
# opened from it stands above it, with the main window below both; the preview keeps its place
# and size.
exe=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

start_display 1280x800
start_wm
cp "$exe" "$work/tarnelle"
ini=$work/quendle.ini
report=$work/report.txt
for page in $(seq 1 40); do
    printf '1PAGE %d\r\n' "$page"
    for row in $(seq 1 20); do printf ' row %d of page %d\r\n' "$row" "$page"; done
done >"$report"

# Where `window` stands in the window manager's stacking order, from the bottom.
stacking_index() {
    local index=0 id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr ',' ' '); do
        index=$((index + 1))
        [ $((id)) -eq "$1" ] && echo "$index" && return 0
    done
    return 0
}

# Whether `frame` ("left top width height") lies wholly on the screen.
on_screen() {
    local x y w h
    read -r x y w h <<<"$1"
    [ -n "$h" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_width" ] &&
        [ $((y + h)) -le "$screen_height" ]
}

preview_on_screen() { on_screen "$(outer_frame "$1")"; }

# Whether the print dialog stands above the preview, and the preview above the main window.
stacked() {
    main_index=$(stacking_index "$main")
    preview_index=$(stacking_index "$preview")
    dialog_index=$(stacking_index "$dialog")
    [ -n "$dialog_index" ] && [ -n "$preview_index" ] && [ -n "$main_index" ] &&
        [ "$dialog_index" -gt "$preview_index" ] && [ "$preview_index" -gt "$main_index" ]
}

print_dialog_gone() { ! xdotool search --onlyvisible --name '^Print$' >/dev/null 2>&1; }

# Starts Tarnelle on the report, opens the preview from the File menu, checks where it stands,
# opens the print dialog from it, checks the stacking, and closes everything.
check_preview() {
    local frame
    start_app "$work/tarnelle" "$report"
    main=$(window_named '^Tarnelle') || fail "no Tarnelle window"
    file_menu "$main" v
    preview=$(window_named '^Print Preview$') || fail "no preview window"
    wait_until 5 preview_on_screen "$preview" ||
        fail "preview frame '$(outer_frame "$preview")' is not on the ${screen_width}x$screen_height screen"
    frame=$(outer_frame "$preview")
    echo "main window $(outer_frame "$main"), preview $frame"

    focus "$preview"
    xdotool key --clearmodifiers alt+r
    dialog=$(window_named '^Print$') || fail "no print dialog"
    wait_until 5 stacked ||
        fail "not the print dialog above the preview above the main window" \
            "(stacking $dialog_index, $preview_index, $main_index)"

    xdotool key --clearmodifiers Escape
    wait_until 5 print_dialog_gone || fail "the print dialog did not close on Escape"
    # Counted and printed from, the preview still stands where and as large as it opened.
    [ "$(outer_frame "$preview")" = "$frame" ] ||
        fail "the preview moved or changed size: '$(outer_frame "$preview")', was '$frame'"
    close_through_menu "$main" "$preview"
}

# The main window where it starts by default, then near each corner of the screen.
check_preview
for place in "0 0" "760 480" "0 480" "760 0"; do
    read -r left top <<<"$place"
    sed -i -e "s/^Left=.*/Left=$left/" -e "s/^Top=.*/Top=$top/" "$ini"
    check_preview
done
echo "preview window placement under openbox: ok"
