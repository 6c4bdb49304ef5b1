#!/usr/bin/env bash
# The real program under Xvfb, driven as a person would with xdotool, read
# as a screen reader would over AT-SPI, and its cursor read on the X server.
#   e2e.sh BUILD_DIR
# Screenshots are kept in BUILD_DIR/e2e-artifacts. Exit 77 = skipped.
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ -z "${ZODIAC_E2E_INNER:-}" ]; then
  for tool in xvfb-run xdotool xwininfo import python3 dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
  done
  if ! xvfb-run -a true 2>/dev/null; then
    echo "SKIPPED: Xvfb cannot start here"; exit 77
  fi
  # A session bus of its own, on which the accessibility bus starts when
  # first asked for; both end with the test.
  ZODIAC_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1024x900x24 -noreset" \
    dbus-run-session -- "$0" "$@"
fi

# Debian's python3, which has python3-xlib and python3-pyatspi.
py=/usr/bin/python3
"$py" -c 'import Xlib, pyatspi' || { echo "FAIL: python3-xlib or python3-pyatspi is missing"; exit 1; }
# Qt offers the window to AT-SPI only when told that assistive technology is
# on; no desktop here tells it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

unset QT_QPA_PLATFORM
artifacts="$build/e2e-artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
pid=""
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; import -window root "$artifacts/failure.png" 2>/dev/null || true; exit 1; }

: > "$work/f1.txt"
: > "$work/f2.txt"

source "$here/window.sh"
start() {
  (cd "$work" && exec "$build/zodiac") &
  pid=$!
  await_window
}

# click X Y: a point in the window's client area.
click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1; sleep 0.15; }
typein() { xdotool type --delay 30 "$1"; sleep 0.1; }
key() { xdotool key "$@"; sleep 0.1; }

# Client-area centres of the controls used.
EDIT1="194 125"; EDIT2="194 155"; EDIT4="474 148"; EDIT5="465 178"; EDIT9="472 208"
BUTTON3="418 276"; BUTTON11="418 307"
EDIT6="282 34"; BUTTON1="410 34"; BUTTON2="126 266"; BUTTON4="449 446"; BUTTON5="209 475"

# Cyrillic letters get keys of their own before the program starts.
"$py" "$here/x11.py" keys "ИвановИванОвен"
start
size="$(xwininfo -id "$wid" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}')"
[ "$size" = "598x779" ] || fail "client area is $size, expected 598x779"
import -window root "$artifacts/start.png"

enter_person() {
  click $EDIT1; typein "Иванов"
  click $EDIT2; typein "Иван"
  click $EDIT9; key ctrl+a; typein "21"
  click $EDIT4; key Home; typein "1985"
  key Tab; key Down            # the sign list follows the year field: first sign, Овен
  click $EDIT5; key ctrl+a; typein "3"
}
enter_person
import -window root "$artifacts/entered.png"

person=$'\xc8\xe2\xe0\xed\xee\xe2\r\n\xc8\xe2\xe0\xed\r\n\xce\xe2\xe5\xed\r\n1985\r\n3\r\n21\r\n'
click $BUTTON3
sleep 0.5
printf '%s' "$person" | cmp - "$work/f1.txt" || { od -c "$work/f1.txt"; fail "f1.txt after Write to text file"; }

click $BUTTON11
sleep 0.5
expected="$(mktemp)"
"$py" - "$expected" <<'PY'
import sys, struct
def text(b): return bytes([len(b)]) + b + bytes(30 - len(b))
rec = text("Иванов".encode("cp1251")) + text("Иван".encode("cp1251")) + text("Овен".encode("cp1251"))
rec += bytes(3) + struct.pack("<iii", 1985, 3, 21)
open(sys.argv[1], "wb").write(rec)
PY
cmp "$work/f2.txt" "$expected" || { od -c "$work/f2.txt"; fail "f2.txt after Create typed file"; }
rm -f "$expected"
import -window root "$artifacts/written.png"

# Closing the window ends the program with exit code 0.
"$py" "$here/x11.py" close "$wid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "the program did not end after its window was closed"; fi
wait "$pid" && rc=0 || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after closing the window"

# Killed right after Write to text file: the six lines are already in the file.
start
enter_person
before=$(stat -c %s "$work/f1.txt")
click $BUTTON3
# Kill as soon as the file grows: nothing may still wait for a normal exit.
for _ in $(seq 100); do [ "$(stat -c %s "$work/f1.txt")" -gt "$before" ] && break; sleep 0.05; done
kill -9 "$pid"; wait "$pid" 2>/dev/null || true; pid=""
printf '%s%s' "$person" "$person" | cmp - "$work/f1.txt" || { od -c "$work/f1.txt"; fail "f1.txt after a kill"; }

# As a screen reader reads it: every control named, the grid's headers and
# a row of it.
start
enter_person
click $EDIT6; key ctrl+a; typein "1"
click $BUTTON1; click $BUTTON2; click $BUTTON4
"$py" "$here/atspi.py" window "Иванов|Иван|Овен|1985|3|21" || fail "the window over AT-SPI"

# The cursor the X server shows: the ordinary one over the window, the wait
# cursor while a long action runs, the ordinary one again after it. Making
# even a huge array takes no time to see, so the action is Create typed file
# over a text file of a million persons (some tenths of a second).
pointat() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)); sleep 0.3; }
pointat $BUTTON11
arrow="$("$py" "$here/x11.py" cursor)"
printf '%s' "$person" | "$py" -c 'import sys; sys.stdout.buffer.write(sys.stdin.buffer.read() * 1000000)' > "$work/f1.txt"
"$py" "$here/x11.py" busy $((wx + ${BUTTON11% *})) $((wy + ${BUTTON11#* })) || fail "no wait cursor during Create typed file"
[ "$(stat -c %s "$work/f2.txt")" -eq 108000000 ] || fail "Create typed file did not convert the million persons"
: > "$work/f1.txt"; : > "$work/f2.txt"

# A box: exposed to AT-SPI with the application title as its name and the
# message as its text; the ordinary cursor over it and over the window
# behind it while it is open, though its action has not ended.
box() {  # box TEXT: checks the open box and closes it
  "$py" "$here/atspi.py" box zodiac "$1" || fail "the box over AT-SPI"
  local bid bx by bw bh over
  bid="$(xdotool search --onlyvisible --name '^zodiac$' | head -n1)"
  [ -n "$bid" ] || fail "the box is not on the screen"
  read -r bx by bw bh < <(xwininfo -id "$bid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x, y, w, h}')
  xdotool mousemove --sync $((bx + bw / 2)) $((by + bh / 3)); sleep 0.3
  over="$("$py" "$here/x11.py" cursor)"
  echo "cursor over the box: $over"
  [ "$over" = "$arrow" ] || fail "cursor over the box is $over, not the ordinary $arrow"
  pointat 300 10
  over="$("$py" "$here/x11.py" cursor)"
  [ "$over" = "$arrow" ] || fail "cursor over the window behind the box is $over"
  key Return
}
click $EDIT6; key ctrl+a; typein "0"
click $BUTTON1
box "База должна содержать хотя бы 1 тур"
click $BUTTON5   # Find with the month field empty
box "'''' is not a valid integer value."
pointat $BUTTON1
after="$("$py" "$here/x11.py" cursor)"
[ "$after" = "$arrow" ] || fail "cursor after the boxes is $after, not $arrow"
import -window root "$artifacts/boxes-done.png"

echo "e2e ok"
