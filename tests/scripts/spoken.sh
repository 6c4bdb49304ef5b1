#!/usr/bin/env bash
# The window tests of what assistive technology is told, run where it is
# on: the window on Xvfb, Qt's AT-SPI bridge on a session bus of its own.
#   spoken.sh TEST_WINDOW [TESTS]
# TESTS: a --gtest_filter, SpokenTest.* unless given.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fail() { echo "FAIL: $*"; exit 1; }
source "$here/window.sh"

[ -n "${ZODIAC_E2E_INNER:-}" ] || skip_without_x dbus-run-session dbus-send
own_session "$XVFB_SCREEN" "$0" "$@"

test_window=$1
shift
# Qt looks for the AT-SPI bus only once it runs; a screen reader would have
# started it. Asking for its address starts it.
within "$HELPER_LIMIT" "the AT-SPI bus to start" \
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null \
  || fail "the AT-SPI bus did not start"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$test_window" --gtest_filter="${1:-SpokenTest.*}"
