#!/usr/bin/env bash
# The status bar's panels at 1024 and 1280 pixels, drawn by the X server's own windows under
# openbox rather than offscreen: the widget test that reads them off the screen, run there.
ui_tests=$1
# shellcheck source=tests/app/lib.sh
. "$(dirname "$0")/lib.sh"

start_display 1280x1024
start_wm
QT_QPA_PLATFORM=xcb "$ui_tests" --gtest_filter='*ThePanelsReadWholeWithTheirLongestTexts*' \
    >"$work/out" 2>&1 || fail "$(grep -v 'plugin does not' "$work/out")"
grep -q '\[  PASSED  \] 1 test' "$work/out" || fail "the test did not run: $(cat "$work/out")"
echo "status bar panels under openbox: ok"
