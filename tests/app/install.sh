#!/usr/bin/env bash
# cmake --install into a temporary prefix: the program, a valid desktop entry and the icons land
# where desktops look for them. Then the installed copy runs as an ordinary user, who cannot
# write its folder, on a virtual display with a window manager: Exit shows no error, the
# settings go to the user's configuration folder and come back on the next start.
# Usage: install.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
chmod 755 "$work"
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

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "$(cat "$work/install.log")"

[ -x "$prefix/bin/tarnelle" ] || fail "no executable in bin"
entry=$prefix/share/applications/tarnelle.desktop
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
for line in 'MimeType=text/plain;' 'Exec=tarnelle %f' 'Icon=tarnelle' 'Type=Application'; do
    grep -qxF "$line" "$entry" || fail "desktop entry lacks $line"
done
# PNG icons of their stated size: the width and height are big-endian words at bytes 16 and 20.
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/tarnelle.png
    [ -f "$png" ] || fail "no $size pixel icon"
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    w=$((16#$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
    h=$((16#$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x$h"
done
svg=$prefix/share/icons/hicolor/scalable/apps/tarnelle.svg
grep -q '<svg' "$svg" || fail "no SVG icon"

# An ordinary user, who cannot write the installed folder.
home=$work/home
mkdir "$home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$home"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
    chmod 0555 "$prefix/bin"
fi

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
unset QT_QPA_PLATFORM XDG_CONFIG_HOME
if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    sleep 0.5
fi

# Starts the installed copy as the user, closes it with Alt+F, X; no other window may come up.
run_and_exit() {
    "${as_user[@]}" env HOME="$home" "$@" "$prefix/bin/tarnelle" 2>"$work/err" &
    app_pid=$!
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarnelle' | head -n 1) ||
        fail "no Tarnelle window: $(cat "$work/err")"
    sleep 0.5
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+f
    sleep 0.3
    xdotool key x
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then
        fail "Tarnelle did not close; windows: $(xdotool search --onlyvisible --name . 2>/dev/null |
            while read -r w; do echo "$(xdotool getwindowname "$w")"; done | tr '\n' '|') $(cat "$work/err")"
    fi
    wait "$app_pid" || fail "Tarnelle ended with an error: $(cat "$work/err")"
    app_pid=
    grep -q 'Unable to write' "$work/err" && fail "Exit showed: $(cat "$work/err")"
    return 0
}

run_and_exit
ini=$home/.config/tarnelle/quendle.ini
[ -f "$ini" ] || fail "no settings in the user's configuration folder: $(find "$home" "$prefix/bin")"
[ -e "$prefix/bin/quendle.ini" ] && fail "settings written beside the installed executable"
# The twelve keys and the page set-up's twelve.
[ "$(grep -c '=' "$ini")" -eq 24 ] || fail "expected 24 keys: $(cat "$ini")"

# The settings come back on the next start: what the window read is what it writes back.
sed -i -e 's/^Print Line Numbers=.*/Print Line Numbers=1/' \
    -e 's/^Default Orientation=.*/Default Orientation=Landscape/' \
    -e 's/^Font Size=.*/Font Size=12/' "$ini"
run_and_exit
for key in "Print Line Numbers=1" "Default Orientation=Landscape" "Font Size=12"; do
    grep -qx "$key" "$ini" || fail "'$key' did not come back: $(cat "$ini")"
done

# $XDG_CONFIG_HOME, when set, is the configuration folder.
xdg=$work/xdg
mkdir "$xdg"
[ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$xdg"
run_and_exit XDG_CONFIG_HOME="$xdg"
[ -f "$xdg/tarnelle/quendle.ini" ] || fail "XDG_CONFIG_HOME not used: $(find "$xdg")"
echo "installed copy: ok"
