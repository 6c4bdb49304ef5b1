# Shared by the scripts that drive the real window under X.
# shellcheck shell=bash
# shellcheck disable=SC2034  # the constants are for the scripts that source this
# The scripts define fail MESSAGE, which the helpers here call.

SCRIPTS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$SCRIPTS/wait.sh"

XVFB_SCREEN=1024x900x24
# Debian's python3 where there is one: it starts fastest, and use_atspi needs
# it anyway.
py=/usr/bin/python3
[ -x "$py" ] || py=python3

# skip_without_x TOOL...: exits 77 (skipped) when Xvfb or one of the tools
# is missing. (in_xvfb skips where Xvfb cannot start.)
skip_without_x() {
  local tool
  for tool in Xvfb xauth mcookie timeout "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
  done
}

# in_xvfb SCREEN COMMAND...: runs COMMAND on an X server of its own, an Xvfb
# with the screen SCREEN (WxHxDEPTH), once that takes clients; ends it after,
# and returns COMMAND's status. Returns 77 (skipped) when Xvfb ends before it
# takes clients, and 1 when it has not taken them within START_LIMIT.
# Xvfb picks a free display itself and tells it (-displayfd), so that tests
# run side by side never race for one; only clients with the cookie get in,
# as with xvfb-run.
in_xvfb() {
  local screen=$1 dir display="" cookie rc=0
  shift
  dir="$(mktemp -d)"
  mkfifo "$dir/display"
  cookie="$(mcookie)"
  # The server takes every cookie of its file, whatever display it names.
  : >"$dir/auth"
  xauth -q -f "$dir/auth" add :0 . "$cookie"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$dir/auth" \
    3>"$dir/display" >"$dir/log" 2>&1 &
  _xvfb=$! _xvfb_dir=$dir
  trap 'end_process "$_xvfb" Xvfb || true; rm -rf "$_xvfb_dir"' EXIT
  # The number comes once it takes clients; none, if it ends first.
  read -r -t "$START_LIMIT" display <"$dir/display" || true
  if [ -z "$display" ]; then
    if gone "$_xvfb"; then
      echo "SKIPPED: Xvfb cannot start here:"; tail -n 5 "$dir/log"; rc=77
    else
      echo "FAIL: waited $START_LIMIT s for Xvfb to take clients"; rc=1
    fi
  else
    xauth -q -f "$dir/auth" add ":$display" . "$cookie"
    DISPLAY=":$display" XAUTHORITY="$dir/auth" "$@" || rc=$?
  fi
  end_process "$_xvfb" Xvfb || rc=1
  rm -rf "$dir"
  trap - EXIT
  return "$rc"
}

# own_session SCREEN COMMAND...: the first time a script passes here, runs
# COMMAND (the script again) on an Xvfb of its own with a session bus of its
# own, on which the accessibility bus starts when first asked for, and exits
# with its status; the second time, inside, returns.
own_session() {
  [ -z "${ZODIAC_E2E_INNER:-}" ] || return 0
  local rc=0
  ZODIAC_E2E_INNER=1 in_xvfb "$1" dbus-run-session -- "${@:2}" || rc=$?
  exit "$rc"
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

# await_window [STOP]: waits for the main window "Проект" and sets wid and
# the client area's origin wx, wy. Returns 1 as soon as the command STOP,
# when given, prints something (a box that came up instead), leaving wid
# empty; calls fail when neither shows within START_LIMIT, or the program
# started as pid ends first.
await_window() {
  wid="" stopped=""
  wait_until "$START_LIMIT" "the window Проект${1:+ or a box} to show" window_shown "${1:-}"
  [ -z "$stopped" ] || return 1
  # Mapped is not yet done with: the program lays out and draws the window
  # in its event loop after.
  settle
  read -r wx wy <<<"$(ask "the window's place" xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')"
}
window_shown() {
  if [ -n "$1" ] && [ -n "$($1)" ]; then stopped=1; return 0; fi
  wid="$(ask -q "the window Проект" xdotool search --onlyvisible --name '^Проект$' | head -n1 || true)"
  [ -n "$wid" ] && return 0
  if [ -n "${pid:-}" ] && gone "$pid"; then
    local rc=0
    wait "$pid" || rc=$?
    pid=""
    fail "the program ended with exit code $rc before its window showed"
  fi
  return 1
}

# settle: waits for the program that owns the window wid to have handled all
# the input sent to it so far (x11.py sync).
settle() {
  within "$HELPER_LIMIT" "the program taking in its input" "$py" "$SCRIPTS/x11.py" sync "$wid" \
    || fail "the program did not take in the input sent to it"
}

# close_window: closes the window of the program started as pid, as a window
# manager's close button does, and checks that the program ends with 0.
close_window() {
  within "$HELPER_LIMIT" "asking the window to close" "$py" "$SCRIPTS/x11.py" close "$wid" \
    || fail "asking the window to close"
  wait_until "$REACT_LIMIT" "the program to end after its window was closed" gone "$pid"
  local rc=0
  wait "$pid" || rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc after closing the window"
}

# start_openbox LOG: starts the window manager openbox, its output to LOG,
# and waits for it to own the screen (EWMH: the check window on the root);
# sets wm. Exits 77 (skipped) where it ends instead.
start_openbox() {
  openbox --sm-disable >"$1" 2>&1 &
  wm=$!
  wait_until "$START_LIMIT" "openbox to own the screen" wm_up "$1"
}
wm_up() {
  ask -q "the window manager's check window" xprop -root _NET_SUPPORTING_WM_CHECK \
    | grep -q 'window id' && return 0
  if gone "$wm"; then echo "SKIPPED: openbox cannot start here"; cat "$1"; exit 77; fi
  return 1
}

# xdo ARG...: xdotool.
xdo() { within "$REACT_LIMIT" "xdotool $*" xdotool "$@"; }
# ask [-q] WHAT COMMAND...: an X client that asks the server something and
# ends (xwininfo, xprop, xdotool search), under the deadline of a reaction.
# -q drops what it says on its standard error (a window that went away while
# xdotool searched).
ask() {
  local quiet=()
  if [ "$1" = -q ]; then quiet=(-q); shift; fi
  within "${quiet[@]}" "$REACT_LIMIT" "asking for $1" "${@:2}"
}
# moveto X Y: moves the pointer to the screen point X, Y and waits for it to
# be there. (xdotool's own --sync waits for it to leave where it was: when
# it already was at X, Y, that spends 15 s of tries.)
moveto() {
  xdo mousemove "$1" "$2"
  wait_until "$REACT_LIMIT" "the pointer to reach $1,$2" pointer_at "$1" "$2"
}
pointer_at() {
  local X="" Y="" SCREEN WINDOW
  eval "$(ask "the pointer's place" xdotool getmouselocation --shell)"
  seen="the pointer is at $X,$Y"
  [ "$X" = "$1" ] && [ "$Y" = "$2" ]
}
# shot FILE: a screenshot of the whole screen.
shot() { within "$REACT_LIMIT" "a screenshot to $1" import -window root "$1"; }
# cursor: prints the cursor the X server shows now (x11.py cursor).
cursor() { within "$HELPER_LIMIT" "reading the cursor" "$py" "$SCRIPTS/x11.py" cursor; }
# box_window: the open box's X window, if one is on the screen. The boxes
# are captioned with the application title.
box_window() { ask -q "a box's window" xdotool search --onlyvisible --name '^zodiac$' | head -n1 || true; }
no_box_window() { [ -z "$(box_window)" ]; }

# The controls' table (controls.py): each control's centre in the client
# area, by its name in capitals (EDIT1="194 125"), and the Tab ring: RING,
# the stops in order; RING_ROLE and RING_NAME, each stop's role and the
# name a screen reader says for it.
# Without python3 none is read: a script that drives the window skips
# there (skip_without_x python3) before it needs them.
RING=()
declare -A RING_AT=() RING_ROLE=() RING_NAME=()
if command -v "$py" >/dev/null; then
  eval "$("$py" "$SCRIPTS/controls.py" centres)"
  while IFS='|' read -r stop role name; do
    RING_AT[$stop]=${#RING[@]}; RING+=("$stop"); RING_ROLE[$stop]=$role; RING_NAME[$stop]=$name
  done < <("$py" "$SCRIPTS/controls.py" ring)
  [ ${#RING[@]} -gt 0 ] || { echo "FAIL: no Tab ring in the controls' table"; exit 1; }
fi
# The control with the focus, as the keys pressed through the helpers below
# moved it: at the start, the ring's first.
focused=${RING[0]:-}
# ring_steps FROM TO: the Tab presses from FROM round the ring to TO.
ring_steps() { echo $(((RING_AT[$2] - RING_AT[$1] + ${#RING[@]}) % ${#RING[@]})); }
# ring_after CONTROL, ring_before CONTROL: the stop Tab, Shift+Tab goes to.
ring_after() { echo "${RING[$(((RING_AT[$1] + 1) % ${#RING[@]}))]}"; }
ring_before() { echo "${RING[$(((RING_AT[$1] - 1 + ${#RING[@]}) % ${#RING[@]}))]}"; }

# click X Y: a point in the window's client area. These return once the
# program has handled what they sent.
click() { moveto $((wx + $1)) $((wy + $2)); xdo click 1; settle; }
pointat() { moveto $((wx + $1)) $((wy + $2)); settle; }
typein() { xdo type --delay 30 "$1"; settle; }
key() { xdo key "$@"; settle; }
# tab_to CONTROL, tab_back_to CONTROL: Tab, Shift+Tab from the focused
# control round the ring until CONTROL has the focus.
tab_to() {
  local k
  for ((k = $(ring_steps "$focused" "$1"); k > 0; k--)); do key Tab; done
  focused=$1
}
tab_back_to() {
  local k
  for ((k = $(ring_steps "$1" "$focused"); k > 0; k--)); do key shift+Tab; done
  focused=$1
}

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
  local bid bx by bw bh over owner extents sw sh fl=0 fr=0 ft=0 fb=0 dx dy
  within "$HELPER_LIMIT" "the box over AT-SPI" "$py" "$SCRIPTS/atspi.py" box zodiac "$1" \
    || fail "the box over AT-SPI"
  wait_until "$BOX_LIMIT" "the box's window on the screen" box_window_is bid
  read -r bx by bw bh <<<"$(ask "the box's place" xwininfo -id "$bid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x, y, w, h}')"
  owner="$(ask "the box's owner" xprop -id "$bid" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')"
  [ -n "$owner" ] && [ $((owner)) -eq "${wid:?}" ] \
    || fail "the box is transient for ${owner:-no window}, not for the window $(printf '0x%x' "$wid")"
  extents="$(ask "the box's frame" xprop -id "$bid" _NET_FRAME_EXTENTS)"
  if grep -q '=' <<<"$extents"; then
    read -r fl fr ft fb <<<"$(sed 's/.*= //; s/,//g' <<<"$extents")"
  fi
  read -r sw sh <<<"$(ask "the screen's size" xwininfo -root | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')"
  # Twice the frame's centre less the screen's: 0 when centred, give or take
  # the rounding of odd sizes.
  dx=$((2 * (bx - fl) + bw + fl + fr - sw)); dy=$((2 * (by - ft) + bh + ft + fb - sh))
  echo "box ${bw}x${bh} at $bx,$by (frame $fl $fr $ft $fb) on a ${sw}x${sh} screen, transient for $owner"
  [ "${dx#-}" -le 3 ] && [ "${dy#-}" -le 3 ] \
    || fail "the box ${bw}x${bh} at $bx,$by (frame $fl $fr $ft $fb) is not centred on the ${sw}x${sh} screen"
  moveto $((bx + bw / 2)) $((by + bh / 3)); settle
  over="$(cursor)"
  echo "cursor over the box: $over"
  [ "$over" = "${arrow:?}" ] || fail "cursor over the box is $over, not the ordinary $arrow"
  pointat 300 10
  over="$(cursor)"
  [ "$over" = "$arrow" ] || fail "cursor over the window behind the box is $over"
  [ -z "${2:-}" ] || shot "$2"
  key Return
  wait_until "$BOX_LIMIT" "the box to close after Return" no_box_window
}
# box_window_is VAR: sets VAR to the open box's X window; false while none.
box_window_is() { printf -v "$1" '%s' "$(box_window)"; [ -n "${!1}" ]; }
