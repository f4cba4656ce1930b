# shellcheck shell=bash
# Sourced by the scripts that run the real executable: a virtual display, a window manager, the
# windows waited for, and the program closed as a user closes it. Every wait polls a condition a
# few times a second up to a bound and never sleeps a fixed time, so a loaded machine only makes a
# test slower. Everything started here is stopped by its process id when the script ends.
#
# Sets `work` (a temporary folder, removed at the end); the script sets `app_pid` to the program it
# starts (start_app does), and may set `app_err` to the file the program's errors go to, which the
# failure messages then quote.

set -euo pipefail

work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
app_err=

# A process that has already ended must not stop the rest: a virtual display left running holds
# the test runner's output open, and the runner then waits for it until its time-out.
lib_cleanup() {
    local pid
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    done
    # A test may have taken away its own right to write the folder.
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
    return 0
}
trap lib_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# What the program said on its error stream, for a failure message.
app_said() {
    [ -n "$app_err" ] && [ -s "$app_err" ] && echo " (it said: $(cat "$app_err"))"
    return 0
}

# Runs the command until it succeeds, checking 20 times a second, for at most `seconds`.
# wait_until SECONDS COMMAND...
wait_until() {
    local tries=$(($1 * 20))
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

# A virtual screen of the given size; Xvfb picks a free display number itself and writes it once
# it accepts connections. Sets screen_width and screen_height.
# start_display WIDTHxHEIGHT
start_display() {
    local size=$1
    # shellcheck disable=SC2034 # for the scripts
    screen_width=${size%x*}
    # shellcheck disable=SC2034
    screen_height=${size#*x}
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    wait_until 20 test -s "$work/display" || fail "Xvfb did not start"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    unset QT_QPA_PLATFORM
}

wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# openbox, with a home of its own; it announces itself on the root window once it manages the
# screen. One that ends before it does is started once more; what it said is kept for the
# failure message.
start_wm() {
    local attempt
    for attempt in 1 2; do
        HOME=$work openbox --sm-disable >/dev/null 2>>"$work/openbox.log" &
        wm_pid=$!
        wait_until 20 wm_settled && wm_announced && return 0
        kill "$wm_pid" 2>/dev/null || true
        wm_pid=
        echo "openbox, start $attempt: not managing the screen" >>"$work/openbox.log"
    done
    fail "openbox did not start: $(cat "$work/openbox.log")"
}

# Whether openbox has come to an end of starting: it manages the screen, or it has ended.
wm_settled() { wm_announced || ! kill -0 "$wm_pid" 2>/dev/null; }

# Starts the program in the background: start_app COMMAND...
start_app() {
    "$@" &
    app_pid=$!
}

# The first visible window named `name` (a regular expression), once there is one.
window_named() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# Prints the id of a shown window of the running program whose first _NET_WM_WINDOW_TYPE is
# `type` (NORMAL: a main window, DROPDOWN_MENU: a menu opened from the menu bar, DIALOG: a
# dialog or message box) and that is none of the windows named after it, if there is one.
window_of_type_now() {
    local type=$1 window
    shift
    for window in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        printf '%s\n' "$@" | grep -qx "$window" && continue
        if xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null |
            grep -Eq "= _NET_WM_WINDOW_TYPE_$type(,|\$)"; then
            echo "$window"
            return 0
        fi
    done
    return 1
}

# The same, waited for: window_of_type TYPE [EXCEPT-WINDOW...]
window_of_type() {
    local tries=400
    until window_of_type_now "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

# Whether the window manager has framed the window (it announces the frame's extents then).
framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }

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

# Gives the window the keyboard: through the window manager when there is one, once it manages
# the window; directly otherwise.
focus() {
    if [ -n "$wm_pid" ]; then
        wait_until 20 framed "$1" || fail "the window manager did not take window $1"
        xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    else
        xdotool windowfocus --sync "$1"
    fi
}

# Whether a menu of the program is open: a drop-down menu, or a window shown besides the windows
# given (the program's windows that were up before the menu was asked for).
menu_open() {
    window_of_type_now DROPDOWN_MENU >/dev/null && return 0
    [ $# -gt 0 ] && window_of_type_now '[A-Z_]+' "$@" >/dev/null
}

# Opens the File menu of `window` with Alt+F and presses `key` once the menu is open. The other
# windows given are the program's windows already shown besides it.
# file_menu WINDOW KEY [OTHER-WINDOW...]
file_menu() {
    local window=$1 key=$2
    shift 2
    focus "$window"
    xdotool key --clearmodifiers alt+f
    if [ $# -gt 0 ]; then
        wait_until 20 menu_open "$window" "$@" || fail "Alt+F opened no menu$(app_said)"
    else
        wait_until 20 menu_open || fail "Alt+F opened no menu$(app_said)"
    fi
    xdotool key "$key"
}

app_running() { kill -0 "$app_pid" 2>/dev/null; }
app_ended() { ! app_running; }

# The names of the shown windows, for a failure message.
shown_windows() {
    local window
    for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        printf '%s|' "$(xdotool getwindowname "$window" 2>/dev/null)"
    done
}

# Waits until the program has ended, and fails if it did not.
wait_for_exit() {
    wait_until 20 app_ended || fail "Tarnelle did not close; windows: $(shown_windows)$(app_said)"
}

# Closes the program through the File menu of its main window (Alt+F, X), waits for the end and
# fails unless it ended well: close_through_menu WINDOW [OTHER-WINDOW...]
close_through_menu() {
    file_menu "$1" x "${@:2}"
    wait_for_exit
    wait "$app_pid" || fail "Tarnelle ended with an error$(app_said)"
    app_pid=
}

# words PDF: every word of the PDF as "PAGE YMIN YMAX WORD", from pdftotext -bbox.
words() {
    pdftotext -bbox "$1" - | awk '
        /<page / { page++ }
        /<word / {
            match($0, /yMin="[^"]*"/); ymin = substr($0, RSTART + 6, RLENGTH - 7)
            match($0, /yMax="[^"]*"/); ymax = substr($0, RSTART + 6, RLENGTH - 7)
            text = $0; sub(/.*">/, "", text); sub(/<\/word>.*/, "", text)
            print page, ymin, ymax, text
        }'
}
