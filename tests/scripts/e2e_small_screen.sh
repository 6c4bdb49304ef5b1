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
    ZODIAC_E2E_INNER="$c" xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" \
      dbus-run-session -- "$0" "$@" || rc=$?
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
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($tag): $*"; import -window root "$artifacts/fit-$tag-failure.png" 2>/dev/null || true; exit 1; }
places() { "$py" "$here/atspi.py" places; }
# place ROLE NAME: "x y width height" of the control in the window.
place() { places | awk -F'|' -v r="$1" -v n="$2" '$1 == r && $2 == n {print $3; exit}'; }

# The window manager, once it owns the screen (EWMH: the check window on the root).
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "SKIPPED: openbox cannot start here"; cat "$work/openbox.log"; exit 77
fi

: > "$work/f1.txt"
: > "$work/f2.txt"
"$py" "$here/x11.py" keys "ИвановИванОвен"
(cd "$work" && QT_SCALE_FACTOR="$scale" exec "$build/zodiac") &
pid=$!
await_window

# Settled once the frame is known and the client area stays as it is.
geometry() { xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x, y, w, h}'; }
before=""
for _ in $(seq 50); do
  now="$(geometry)"
  xprop -id "$wid" _NET_FRAME_EXTENTS | grep -q '=' && [ "$now" = "$before" ] && break
  before="$now"; sleep 0.2
done
read -r cx cy cw ch <<<"$(geometry)"
read -r fl fr ft fb < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
fx=$((cx - fl)); fy=$((cy - ft)); fw=$((cw + fl + fr)); fh=$((ch + ft + fb))
echo "$screen at scale $scale: client ${cw}x${ch} at $cx,$cy; frame ${fw}x${fh} at $fx,$fy (extents $fl $fr $ft $fb)"
[ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$sw" ] && [ $((fy + fh)) -le "$sh" ] \
  || fail "the frame ${fw}x${fh} at $fx,$fy reaches past the ${screen} screen"
wx=$cx; wy=$cy

if [ "$scale" = 1 ] && [ "$sh" -ge 800 ]; then
  # It fits: nothing changes.
  [ "${cw}x${ch}" = "598x779" ] || fail "client area ${cw}x${ch}, expected 598x779"
  [ "$fx,$fy" = "0,0" ] || fail "frame at $fx,$fy, expected 0,0"
  places > "$work/places"
  ! grep -q '^scroll bar|' "$work/places" || fail "scroll bars where the window fits"
  while IFS='|' read -r role name at; do
    got="$(awk -F'|' -v r="$role" -v n="$name" '$1 == r && $2 == n {print $3; exit}' "$work/places")"
    [ "$got" = "$at" ] || fail "$role $name at '$got', expected '$at'"
  done <<'EOF'
label|База данных|8 5 86 16
text|Фамилия|102 113 184 24
push button|Применить|365 22 91 25
table|Таблица людей|10 507 570 217
push button|Удалить базу данных|8 734 160 27
push button|Очистить таблицу|420 733 160 28
EOF
  import -window root "$artifacts/fit-$tag.png"
  # A box under a window manager: over the window, centred on the screen.
  arrow="$("$py" "$here/x11.py" cursor)"
  click $BUTTON1   # Apply with the size field as it starts
  check_box "База должна содержать хотя бы 1 тур" "$artifacts/fit-$tag-box.png"
  close_window
  echo "fits ok ($tag)"
  exit 0
fi

[ "${cw}x${ch}" != "598x779" ] || fail "the window kept its designed size on a ${screen} screen"
place "scroll bar" "Вертикальная прокрутка" | grep -q . || fail "no vertical scroll bar"
import -window root "$artifacts/fit-$tag-start.png"

# The wheel over a label scrolls the form, and back.
top="$(place label "База данных")"
[ "$top" = "8 5 86 16" ] || fail "the form does not start at its top: $top"
xdotool mousemove --sync "$(awk -v x="$wx" -v s="$scale" 'BEGIN{print int(x + 30 * s)}')" \
  "$(awk -v y="$wy" -v s="$scale" 'BEGIN{print int(y + 400 * s)}')"
sleep 0.3
xdotool click 5; sleep 0.3
read -r _ y _ _ <<<"$(place label "База данных")"
[ "$y" -lt 5 ] || fail "the wheel did not scroll the form (top label at $y)"
xdotool click 4 click 4 click 4 click 4; sleep 0.3
[ "$(place label "База данных")" = "8 5 86 16" ] || fail "the wheel did not scroll back"

# Keys only from here: Apply 3, a person added, Tab down to the bottom
# buttons, Output, then Clear table through the scrolled-to button.
key shift+Tab; key ctrl+a; typein "3"      # edit6
key shift+Tab; key space                    # Button1, Apply
key Tab; key Tab                            # edit1
typein "Иванов"; key Tab; typein "Иван"
key Tab; key ctrl+a; typein "21"            # Edit9
key Tab; key Home; typein "1985"            # Edit4
key Tab; key Down                           # Edit3: Овен
key Tab; key ctrl+a; typein "3"             # Edit5
key Tab; key space                          # Button2, Add
for _ in 1 2 3 4 5; do key Tab; done        # Button3, Button11, Button12, Button7, Button10
"$py" "$here/atspi.py" inview "Удалить базу данных" || fail "Delete database out of view"
key Tab                                     # Button9
"$py" "$here/atspi.py" inview "Очистить таблицу" || fail "Clear table out of view"
for _ in 1 2 3 4; do key Tab; done          # Edit7, Button5, StringGrid1, Button4
key space                                   # Output
row="$("$py" "$here/atspi.py" row)"
[ "$row" = "Иванов|Иван|Овен|1985|3|21" ] || fail "row 1 after Output reads $row"
for _ in 1 2 3 4; do key shift+Tab; done    # back to Button9
"$py" "$here/atspi.py" inview "Очистить таблицу" || fail "Clear table out of view"
import -window root "$artifacts/fit-$tag-bottom.png"
key space                                   # Clear table
row="$("$py" "$here/atspi.py" row)"
[ "$row" = "|||||" ] || fail "row 1 after Clear table reads $row"
for _ in $(seq 14); do key shift+Tab; done  # up through the form to Button1, Apply
"$py" "$here/atspi.py" inview "Применить" || fail "Apply out of view after Shift+Tab"
[ "$(place label "База данных")" = "8 5 86 16" ] || fail "not scrolled back to the top"

close_window
echo "small screen ok ($tag)"
