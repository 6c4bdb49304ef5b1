#!/usr/bin/env bash
# The real program on Wayland, natively: on a headless weston with no X
# server about, on Qt's wayland platform, driven and read over AT-SPI. It
# comes up as a window of its own whose app id is the menu entry's id, framed
# by Qt's own decorations (weston draws none), and a button does its work;
# a box comes up as the window's child top level.
#   e2e_wayland.sh BUILD_DIR QT_PLATFORM_PLUGIN_DIR
# A screenshot goes to BUILD_DIR/e2e-artifacts/wayland.png. Exit 77 = skipped.
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window.sh"
skip() { echo "SKIPPED: $*"; exit 77; }

if [ -z "${ZODIAC_E2E_INNER:-}" ]; then
  for tool in weston dbus-run-session timeout; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  # libqwayland-generic.so up to Qt 6.10, libqwayland.so from Qt 6.11.
  [ -e "$2/libqwayland-generic.so" ] || [ -e "$2/libqwayland.so" ] \
    || skip "Qt's Wayland platform (qt6-wayland) is not installed in $2"
  # A session bus of its own, for the accessibility bus.
  ZODIAC_E2E_INNER=1 exec dbus-run-session -- "$0" "$@"
fi

use_atspi
artifacts="$build/e2e-artifacts"
mkdir -p "$artifacts"
tmp="$(mktemp -d)"
pid=""; weston=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "$weston" ]; then end_process "$weston" weston || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The compositor's socket lives in a runtime folder that is its user's alone.
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=zodiac-e2e
# Pixman draws the screen in memory, for the screenshot; --debug lets the
# screenshot client in.
weston --backend=headless-backend.so --socket="$socket" --width=1366 --height=768 \
  --use-pixman --idle-time=0 --debug --log="$tmp/weston.log" &
weston=$!
# Up once its socket is there; skipped where it ends instead.
weston_up() {
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && return 0
  if gone "$weston"; then tail -n 5 "$tmp/weston.log" 2>/dev/null || true; skip "weston cannot start here"; fi
  return 1
}
wait_until "$START_LIMIT" "weston's socket $XDG_RUNTIME_DIR/$socket" weston_up

# Nothing to fall back on: with no X server the window is Wayland's or none.
unset DISPLAY
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket"
work="$tmp/work"
"$here/../../desktop/seed" "$here/../../data" "$work"
# The client's side of the protocol, as libwayland logs it.
(cd "$work" && WAYLAND_DEBUG=client exec "$build/zodiac") 2>"$tmp/client.log" &
pid=$!

# Load test data, through the button's action: the first person of the
# samples comes into the fields.
out="$(within "$HELPER_LIMIT" "Load test data over AT-SPI" \
  "$py" "$here/wayland.py" press "Ввести тестовые данные из файла" "Фамилия" "Иванов")" \
  || { echo "$out"; grep -v '^\[' "$tmp/client.log" | tail -n 20 || true; fail "Load test data over AT-SPI"; }
echo "$out"
size="$(tail -n 1 <<<"$out")"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

if (cd "$artifacts" && rm -f wayland-screenshot-*.png && timeout 20 weston-screenshooter >/dev/null 2>&1); then
  mv "$artifacts"/wayland-screenshot-*.png "$artifacts/wayland.png"
else
  echo "note: no screenshot (weston-screenshooter failed)"
fi

log="$tmp/client.log"
# An object in the protocol log: interface@id, or interface#id from
# libwayland 1.23 on, which may also put a queue's name before a line
# and a clock time in its time stamp.
at='[@#][0-9]*'
queue='\({[^}]*} *\)\{0,1\}'
# The app id a Wayland desktop finds the menu entry by: the entry's file name.
id="$(basename "$here"/../../desktop/*.desktop.in .desktop.in)"
grep -q -- "-> xdg_toplevel$at\.set_app_id(\"$id\")" "$log" \
  || fail "the app id is not $id: $(grep -o 'set_app_id(.*)' "$log" || echo none set)"
# The compositor took the surface as a top-level window, and it was drawn.
wait_until "$REACT_LIMIT" "weston to configure the window" \
  grep -q "^\[[ 0-9.:]*\] $queue""xdg_toplevel$at\.configure(" "$log"
wait_until "$REACT_LIMIT" "the window to be drawn" grep -q -- "-> wl_surface$at\.attach(wl_buffer[@#]" "$log"
# Qt's decorations lie around the widgets: the window's geometry on the
# compositor is larger than its client area.
geometry="$(grep -o 'set_window_geometry([-0-9]*, [-0-9]*, [0-9]*, [0-9]*)' "$log" | tail -n 1 \
  | sed 's/.*(.*, .*, \(.*\), \(.*\))/\1x\2/')"
echo "client area $size, window geometry ${geometry:-none}"
if [ -z "$geometry" ] || [ "${geometry%x*}" -le "${size%x*}" ] || [ "${geometry#*x}" -le "${size#*x}" ]; then
  fail "no decorations around the window: geometry ${geometry:-none}, client area $size"
fi

# A box (Apply with the size field as it starts) belongs to the window: its
# top level's parent is the window's, so the compositor keeps it over the
# window.
within "$HELPER_LIMIT" "the box over AT-SPI" \
  "$py" "$here/wayland.py" box "Применить" zodiac "База должна содержать хотя бы 1 тур" \
  || fail "the box over AT-SPI"
toplevel() {
  grep -o -- "-> xdg_toplevel$at\.set_title(\"$1\")" "$log" | tail -n 1 | sed "s/^-> \(xdg_toplevel$at\)\..*/\1/" || true
}
main="$(toplevel "Проект")"; box="$(toplevel zodiac)"
[ -n "$main" ] && [ -n "$box" ] || fail "no top level titled Проект (${main:-none}) or zodiac (${box:-none})"
parent="$(grep -o -- "-> $box\.set_parent([^)]*)" "$log" | tail -n 1 | sed 's/.*set_parent(\(.*\))/\1/' || true)"
echo "window $main, box $box, the box's parent ${parent:-none}"
[ "$parent" = "$main" ] || fail "the box's parent is ${parent:-none}, not the window's $main"

echo "e2e wayland ok"
