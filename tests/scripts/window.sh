# Shared by the scripts that drive the real window under X.
# shellcheck shell=bash
# shellcheck disable=SC2034  # the constants are for the scripts that source this
# The scripts define fail MESSAGE, which the helpers here call.

XVFB_SCREEN="-screen 0 1024x900x24 -noreset"

# skip_without_x TOOL...: exits 77 (skipped) when xvfb-run or one of the
# tools is missing, or Xvfb cannot start.
skip_without_x() {
  local tool
  for tool in xvfb-run "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
  done
  if ! xvfb-run -a true 2>/dev/null; then
    echo "SKIPPED: Xvfb cannot start here"; exit 77
  fi
}

# use_atspi: sets py to the Python that reads the window over AT-SPI and has
# the program started next offer its window there.
use_atspi() {
  # Debian's python3, which has python3-xlib and python3-pyatspi.
  py=/usr/bin/python3
  "$py" -c 'import Xlib, pyatspi' || { echo "FAIL: python3-xlib or python3-pyatspi is missing"; exit 1; }
  # Qt offers the window to AT-SPI only when told that assistive technology
  # is on; no desktop here tells it.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  unset QT_QPA_PLATFORM
}

# await_window [STOP]: waits up to 10 s for the main window "Проект" and sets
# wid and the client area's origin wx, wy. Returns 1 as soon as the command
# STOP, when given, prints something (a box that came up instead), leaving
# wid empty; calls fail when neither shows.
await_window() {
  wid=""
  for _ in $(seq 100); do
    [ -n "${1:-}" ] && [ -n "$($1)" ] && return 1
    wid="$(xdotool search --onlyvisible --name '^Проект$' 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "the window did not appear"
  sleep 0.5
  read -r wx wy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
}

# close_window: closes the window of the program started as pid, as a window
# manager's close button does, and checks that the program ends with 0.
close_window() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/x11.py" close "$wid"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end after its window was closed"
  local rc=0
  wait "$pid" || rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc after closing the window"
}

# Client-area centres of the controls used.
EDIT1="194 125"; EDIT2="194 155"; EDIT4="474 148"; EDIT5="465 178"; EDIT9="472 208"
BUTTON3="418 276"; BUTTON11="418 307"
EDIT6="282 34"; BUTTON1="410 34"; BUTTON2="126 266"; BUTTON4="449 446"; BUTTON5="209 475"

# click X Y: a point in the window's client area.
click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1; sleep 0.15; }
pointat() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)); sleep 0.3; }
typein() { xdotool type --delay 30 "$1"; sleep 0.1; }
key() { xdotool key "$@"; sleep 0.1; }

# enter_person SURNAME NAME: born 21 March 1985, Овен. Letters outside the
# keyboard's layout need keys of their own first (x11.py keys).
enter_person() {
  click $EDIT1; typein "$1"
  click $EDIT2; typein "$2"
  click $EDIT9; key ctrl+a; typein "21"
  click $EDIT4; key Home; typein "1985"
  key Tab; key Down            # the sign list follows the year field: first sign, Овен
  click $EDIT5; key ctrl+a; typein "3"
}

# check_box TEXT [SCREENSHOT]: checks the open box and closes it. A box is
# exposed to AT-SPI with the application title as its name and the message
# as its text; it belongs to the window (the window manager is told to keep
# it over the window: WM_TRANSIENT_FOR) and is centred on the screen, its
# frame included where a window manager draws one. The ordinary cursor
# (arrow, read over the window before) is over it and over the window
# behind it while it is open, though its action has not ended. SCREENSHOT,
# when given, is taken of the box on the screen.
check_box() {
  local here bid bx by bw bh over owner sw sh fl=0 fr=0 ft=0 fb=0 dx dy
  here="$(dirname "${BASH_SOURCE[0]}")"
  "$py" "$here/atspi.py" box zodiac "$1" || fail "the box over AT-SPI"
  bid="$(xdotool search --onlyvisible --name '^zodiac$' | head -n1)"
  [ -n "$bid" ] || fail "the box is not on the screen"
  read -r bx by bw bh < <(xwininfo -id "$bid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x, y, w, h}')
  owner="$(xprop -id "$bid" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')"
  [ -n "$owner" ] && [ $((owner)) -eq "${wid:?}" ] \
    || fail "the box is transient for ${owner:-no window}, not for the window $(printf '0x%x' "$wid")"
  if xprop -id "$bid" _NET_FRAME_EXTENTS | grep -q '='; then
    read -r fl fr ft fb < <(xprop -id "$bid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  fi
  read -r sw sh < <(xwininfo -root | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')
  # Twice the frame's centre less the screen's: 0 when centred, give or take
  # the rounding of odd sizes.
  dx=$((2 * (bx - fl) + bw + fl + fr - sw)); dy=$((2 * (by - ft) + bh + ft + fb - sh))
  echo "box ${bw}x${bh} at $bx,$by (frame $fl $fr $ft $fb) on a ${sw}x${sh} screen, transient for $owner"
  [ "${dx#-}" -le 3 ] && [ "${dy#-}" -le 3 ] \
    || fail "the box ${bw}x${bh} at $bx,$by (frame $fl $fr $ft $fb) is not centred on the ${sw}x${sh} screen"
  xdotool mousemove --sync $((bx + bw / 2)) $((by + bh / 3)); sleep 0.3
  over="$("$py" "$here/x11.py" cursor)"
  echo "cursor over the box: $over"
  [ "$over" = "${arrow:?}" ] || fail "cursor over the box is $over, not the ordinary $arrow"
  pointat 300 10
  over="$("$py" "$here/x11.py" cursor)"
  [ "$over" = "$arrow" ] || fail "cursor over the window behind the box is $over"
  [ -z "${2:-}" ] || import -window root "$2"
  key Return
}
