#!/usr/bin/env bash
# The real window under a real window manager (openbox) on screens too low
# for it, at scale 1, 1.5 and 2, and on one that holds it. Where it does not
# fit, its frame stays on the screen, the form scrolls, Tab reaches the
# bottom buttons and Clear table works through them; where it fits, the
# client area is 598 x 779 with every control at its place, and a box comes
# up over the window, centred on the screen.
#   e2e_small_screen.sh BUILD_DIR
# Screenshots are kept in BUILD_DIR/e2e-artifacts. Exit 77 = skipped.
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window.sh"

# Screen size and QT_SCALE_FACTOR.
CASES=("1366x768 1" "1024x600 1" "1920x1080 1.5" "2560x1440 2" "1920x1080 1")

if [ -z "${ZODIAC_E2E_INNER:-}" ]; then
  skip_without_x xdotool xwininfo xprop import python3 dbus-run-session openbox
  for c in "${CASES[@]}"; do
    read -r screen _ <<<"$c"
    rc=0
    ZODIAC_E2E_INNER="$c" in_xvfb "${screen}x24" dbus-run-session -- "$0" "$@" || rc=$?
    [ "$rc" -eq 0 ] || exit "$rc"
  done
  echo "e2e small screens ok"
  exit 0
fi

read -r screen scale <<<"$ZODIAC_E2E_INNER"
sw="${screen%x*}"; sh="${screen#*x}"
tag="${screen}-${scale}"
use_atspi
artifacts="$build/e2e-artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
pid=""; wm=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$wm" ] && end_process "$wm" openbox
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($tag): $*"; timeout 20 import -window root "$artifacts/fit-$tag-failure.png" 2>/dev/null || true; exit 1; }
places() { within "$HELPER_LIMIT" "the controls' places over AT-SPI" "$py" "$here/atspi.py" places; }
# place ROLE NAME: "x y width height" of the control in the window.
place() { places | awk -F'|' -v r="$1" -v n="$2" '$1 == r && $2 == n {print $3; exit}'; }
# top_label_at PLACE: the form's top label is at PLACE ("x y width height").
top_label_at() { seen="the top label is at $(place label "База данных")"; [ "$seen" = "the top label is at $1" ]; }
# top_label_above Y: the form is scrolled so that its top label starts above Y.
top_label_above() {
  local y
  read -r _ y _ _ <<<"$(place label "База данных")"
  seen="the top label is at ${y:-no place}"
  [ -n "$y" ] && [ "$y" -lt "$1" ]
}

# The form's size and its top label's place in it, as designed.
read -r _ _ design_w design_h <<<"$("$py" "$here/controls.py" place Form2)"
top_place="$("$py" "$here/controls.py" place Label1)"

start_openbox "$work/openbox.log"

: > "$work/f1.txt"
: > "$work/f2.txt"
within "$HELPER_LIMIT" "binding keys" "$py" "$here/x11.py" keys "ИвановИванОвен"
(cd "$work" && QT_SCALE_FACTOR="$scale" exec "$build/zodiac") &
pid=$!
await_window

# Settled once the frame is known and the client area stays the same from
# one probe to the next: a pass of the program's event loop (settle), and
# the tenth of a second between probes for the window manager to answer it.
geometry() { ask "the window's place" xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x, y, w, h}'; }
extents() { ask "the window's frame" xprop -id "$wid" _NET_FRAME_EXTENTS; }
before=""
placed() {
  local now frame
  settle
  now="$(geometry)"
  frame="$(extents)"
  seen="the client area is at $now, frame extents: $frame"
  grep -q '=' <<<"$frame" && [ "$now" = "$before" ] && return 0
  before="$now"
  return 1
}
wait_until "$REACT_LIMIT" "the window's frame and place to settle" placed
read -r cx cy cw ch <<<"$(geometry)"
read -r fl fr ft fb <<<"$(extents | sed 's/.*= //; s/,//g')"
fx=$((cx - fl)); fy=$((cy - ft)); fw=$((cw + fl + fr)); fh=$((ch + ft + fb))
echo "$screen at scale $scale: client ${cw}x${ch} at $cx,$cy; frame ${fw}x${fh} at $fx,$fy (extents $fl $fr $ft $fb)"
[ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$sw" ] && [ $((fy + fh)) -le "$sh" ] \
  || fail "the frame ${fw}x${fh} at $fx,$fy reaches past the ${screen} screen"
wx=$cx; wy=$cy

if [ "$scale" = 1 ] && [ "$sh" -ge 800 ]; then
  # It fits: nothing changes.
  [ "${cw}x${ch}" = "${design_w}x${design_h}" ] || fail "client area ${cw}x${ch}, expected ${design_w}x${design_h}"
  [ "$fx,$fy" = "0,0" ] || fail "frame at $fx,$fy, expected 0,0"
  places > "$work/places"
  ! grep -q "^scroll-bar|" "$work/places" || fail "scroll bars where the window fits"
  # Every control at its place in the controls' table (the spin arrows,
  # parts of their control, have none there).
  "$py" "$here/controls.py" places > "$work/designed"
  awk -F'|' 'NR == FNR {want[$1 "|" $2]; next} ($1 "|" $2) in want' "$work/designed" "$work/places" > "$work/found"
  diff "$work/designed" "$work/found" > "$work/moved" || fail "controls away from their places: $(cat "$work/moved")"
  shot "$artifacts/fit-$tag.png"
  # A box under a window manager: over the window, centred on the screen.
  arrow="$(cursor)"
  click $BUTTON1   # Apply with the size field as it starts
  check_box "База должна содержать хотя бы 1 тур" "$artifacts/fit-$tag-box.png"
  close_window
  echo "fits ok ($tag)"
  exit 0
fi

[ "${cw}x${ch}" != "${design_w}x${design_h}" ] || fail "the window kept its designed size on a ${screen} screen"
place "scroll-bar" "Вертикальная прокрутка" | grep -q . || fail "no vertical scroll bar"
shot "$artifacts/fit-$tag-start.png"

# The wheel over a label scrolls the form, and back.
top="$(place label "База данных")"
[ "$top" = "$top_place" ] || fail "the form does not start at its top: $top"
moveto "$(awk -v x="$wx" -v s="$scale" 'BEGIN{print int(x + 30 * s)}')" \
  "$(awk -v y="$wy" -v s="$scale" 'BEGIN{print int(y + 400 * s)}')"
settle
xdo click 5; settle
wait_until "$REACT_LIMIT" "the wheel to scroll the form (its top label above 5)" top_label_above 5
xdo click 4 click 4 click 4 click 4; settle
wait_until "$REACT_LIMIT" "the wheel to scroll the form back" top_label_at "$top_place"

# Keys only from here: Apply 3, a person added, Tab down to the bottom
# buttons, Output, then Clear table through the scrolled-to button.
tab_back_to edit6; key ctrl+a; typein "3"
tab_back_to Button1; key space              # Apply
tab_to edit1; typein "Иванов"
tab_to Edit2; typein "Иван"
tab_to Edit9; key ctrl+a; typein "21"
tab_to Edit4; key Home; typein "1985"
tab_to Edit3; key Down                      # Овен
tab_to Edit5; key ctrl+a; typein "3"
tab_to Button2; key space                   # Add
tab_to Button10
within "$HELPER_LIMIT" "Delete database in view" "$py" "$here/atspi.py" inview "Удалить базу данных" \
  || fail "Delete database out of view"
tab_to Button9
within "$HELPER_LIMIT" "Clear table in view" "$py" "$here/atspi.py" inview "Очистить таблицу" \
  || fail "Clear table out of view"
tab_to Button4; key space                   # Output
within "$HELPER_LIMIT" "row 1 after Output" "$py" "$here/atspi.py" row "Иванов|Иван|Овен|1985|3|21" \
  || fail "row 1 after Output"
tab_back_to Button9
within "$HELPER_LIMIT" "Clear table in view" "$py" "$here/atspi.py" inview "Очистить таблицу" \
  || fail "Clear table out of view"
shot "$artifacts/fit-$tag-bottom.png"
key space                                   # Clear table
within "$HELPER_LIMIT" "row 1 after Clear table" "$py" "$here/atspi.py" row "|||||" \
  || fail "row 1 after Clear table"
tab_back_to Button1                         # up through the form to Apply
within "$HELPER_LIMIT" "Apply in view after Shift+Tab" "$py" "$here/atspi.py" inview "Применить" \
  || fail "Apply out of view after Shift+Tab"
wait_until "$REACT_LIMIT" "the form to scroll back to the top" top_label_at "$top_place"

close_window
echo "small screen ok ($tag)"
