#!/usr/bin/env bash
# cmake --install into a temporary prefix: the program, a valid desktop entry and the icons land
# where desktops look for them. Then the installed copy runs as an ordinary user, who cannot
# write its folder, on a virtual display with a window manager: Exit shows no error, the
# settings go to the user's configuration folder and come back on the next start.
# Usage: install.sh BUILD-DIR
build=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"
chmod 755 "$work"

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

start_display 1280x800
start_wm
unset XDG_CONFIG_HOME
app_err=$work/err

# Starts the installed copy as the user, closes it with Alt+F, X; no other window may come up.
run_and_exit() {
    local window
    start_app "${as_user[@]}" env HOME="$home" "$@" "$prefix/bin/tarnelle" 2>"$app_err"
    window=$(window_named '^Tarnelle') || fail "no Tarnelle window$(app_said)"
    close_through_menu "$window"
    grep -q 'Unable to write' "$app_err" && fail "Exit showed: $(cat "$app_err")"
    return 0
}

run_and_exit
ini=$home/.config/tarnelle/quendle.ini
[ -f "$ini" ] || fail "no settings in the user's configuration folder: $(find "$home" "$prefix/bin")"
[ -e "$prefix/bin/quendle.ini" ] && fail "settings written beside the installed executable"
# The twelve keys, the page set-up's twelve and the report format's five.
[ "$(grep -c '=' "$ini")" -eq 29 ] || fail "expected 29 keys: $(cat "$ini")"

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
