#!/usr/bin/env bash
# The real program under Xvfb, driven as a person would with xdotool, read
# as a screen reader would over AT-SPI, and its cursor read on the X server.
#   e2e.sh BUILD_DIR
# Screenshots are kept in BUILD_DIR/e2e-artifacts. Exit 77 = skipped.
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window.sh"

[ -n "${ZODIAC_E2E_INNER:-}" ] || skip_without_x xdotool xwininfo xprop import python3 dbus-run-session
own_session "$XVFB_SCREEN" "$0" "$@"

use_atspi
artifacts="$build/e2e-artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
pid=""; holder=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$holder" ] && kill -9 "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; timeout 20 import -window root "$artifacts/failure.png" 2>/dev/null || true; exit 1; }
# grown_to FILE BYTES: the file has grown to BYTES at least; what it holds
# is compared after.
grown_to() { [ "$(stat -c %s "$1")" -ge "$2" ]; }
# written FILE BYTES: the same, or a box came up instead; which one is
# checked after.
written() { grown_to "$1" "$2" || ! no_box_window; }

: > "$work/f1.txt"
: > "$work/f2.txt"

start() {
  (cd "$work" && exec "$build/zodiac") &
  pid=$!
  await_window
}

# Cyrillic letters get keys of their own before the program starts.
within "$HELPER_LIMIT" "binding keys" "$py" "$here/x11.py" keys "ИвановИванОвен"
start
size="$(ask "the window's size" xwininfo -id "$wid" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}')"
[ "$size" = "598x779" ] || fail "client area is $size, expected 598x779"
shot "$artifacts/start.png"

enter_person Иванов Иван
shot "$artifacts/entered.png"

person=$'\xc8\xe2\xe0\xed\xee\xe2\r\n\xc8\xe2\xe0\xed\r\n\xce\xe2\xe5\xed\r\n1985\r\n3\r\n21\r\n'
click $BUTTON3
wait_until "$REACT_LIMIT" "f1.txt to take the person after Write to text file" \
  grown_to "$work/f1.txt" "$(printf '%s' "$person" | wc -c)"
printf '%s' "$person" | cmp - "$work/f1.txt" || { od -c "$work/f1.txt"; fail "f1.txt after Write to text file"; }

click $BUTTON11
wait_until "$REACT_LIMIT" "f2.txt to take the record after Create typed file" grown_to "$work/f2.txt" 108
expected="$(mktemp)"
"$py" - "$expected" <<'PY'
import sys, struct
def text(b): return bytes([len(b)]) + b + bytes(30 - len(b))
rec = text("Иванов".encode("cp1251")) + text("Иван".encode("cp1251")) + text("Овен".encode("cp1251"))
rec += bytes(3) + struct.pack("<iii", 1985, 3, 21)
open(sys.argv[1], "wb").write(rec)
PY
cmp "$work/f2.txt" "$expected" || { od -c "$work/f2.txt"; fail "f2.txt after Create typed file"; }
shot "$artifacts/written.png"

# Closing the window ends the program with exit code 0.
close_window

# Killed right after Write to text file: the six lines are already in the file.
start
enter_person Иванов Иван
before=$(stat -c %s "$work/f1.txt")
# Kill as soon as the file grows: nothing may still wait for a normal exit.
# So the click alone, not waiting for the program to take it in.
moveto $((wx + ${BUTTON3% *})) $((wy + ${BUTTON3#* })); xdo click 1
wait_until "$REACT_LIMIT" "f1.txt to grow after Write to text file" grown_to "$work/f1.txt" $((before + 1))
kill -9 "$pid"; wait "$pid" 2>/dev/null || true; pid=""
printf '%s%s' "$person" "$person" | cmp - "$work/f1.txt" || { od -c "$work/f1.txt"; fail "f1.txt after a kill"; }

# As a screen reader reads it: every control named, the grid's headers and
# a row of it.
start
enter_person Иванов Иван
click $EDIT6; key ctrl+a; typein "1"
click $BUTTON1; click $BUTTON2; click $BUTTON4
within "$HELPER_LIMIT" "the window over AT-SPI" "$py" "$here/atspi.py" window "Иванов|Иван|Овен|1985|3|21" \
  || fail "the window over AT-SPI"
# Read where it is drawn: a screen reader's flat review of the window, line
# by line, and the grid's headers and cells where they lie, before and after
# the grid scrolls right to its last column.
review() {
  within "$HELPER_LIMIT" "flat review over AT-SPI $1" "$py" "$here/atspi.py" review \
    || fail "flat review over AT-SPI $1"
  within "$HELPER_LIMIT" "the grid over AT-SPI $1" "$py" "$here/atspi.py" grid ${2:+"$2"} \
    || fail "the grid over AT-SPI $1"
}
review "before the grid scrolls"
click $STRINGGRID1; key End
review "after End in the grid" scrolled

# The cursor the X server shows: the ordinary one over the window, the wait
# cursor while an action runs, the ordinary one again after it. The action
# is made to last by the test itself: another program (flock, here) holds
# f2.txt locked, and Create typed file waits for it, up to the program's
# bound of 5 s. The cursor is read once the program has taken the click,
# at once, in the process that clicked; then the lock is let go, and the
# action must go on to its end.
pointat $BUTTON11
arrow="$(cursor)"
printf '%s%s%s' "$person" "$person" "$person" > "$work/f1.txt"
: > "$work/f2.txt"
# The holder locks f2.txt through an opening of its own, says so, and keeps
# the lock until it is ended.
(exec 8<"$work/f2.txt"; flock --exclusive --nonblock 8 && echo held && exec sleep infinity) \
  >"$work/holder.out" 2>&1 &
holder=$!
locked() {
  [ -s "$work/holder.out" ] && return 0
  gone "$holder" && fail "flock could not lock f2.txt: $(cat "$work/holder.out")"
  return 1
}
wait_until "$REACT_LIMIT" "flock to lock f2.txt" locked
[ "$(cat "$work/holder.out")" = held ] || fail "flock said: $(cat "$work/holder.out")"
during="$(within "$HELPER_LIMIT" "the cursor while Create typed file waits for the lock" \
  "$py" "$here/x11.py" busy $((wx + ${BUTTON11% *})) $((wy + ${BUTTON11#* })) "$wid")" \
  || fail "the cursor while Create typed file waits for the lock"
end_process "$holder" "the lock's holder" || fail "the lock's holder did not end"
holder=""
echo "$during"
# The wait cursor's picture depends on the cursor themes installed: it is
# told by being another than the ordinary one.
seen_during="$(sed -n 's/^during \([^ ]*\).*/\1/p' <<<"$during")"
if [ -z "$seen_during" ] || [ "$seen_during" = "$arrow" ]; then
  no_box_window || fail "Create typed file gave up before its cursor was read: a box is open"
  fail "the cursor while Create typed file waits for the lock is the ordinary $arrow: $during"
fi
wait_until "$REACT_LIMIT" "Create typed file to convert f1.txt once the lock was let go, or a box" \
  written "$work/f2.txt" $((3 * 108))
if ! no_box_window; then
  within "$HELPER_LIMIT" "the box over AT-SPI" "$py" "$here/atspi.py" box zodiac "I/O error 32." \
    && fail "Create typed file gave up on the lock (I/O error 32.) though it was let go"
  fail "a box is open after Create typed file, the lock let go"
fi
cat "$expected" "$expected" "$expected" | cmp - "$work/f2.txt" \
  || { od -c "$work/f2.txt"; fail "f2.txt after Create typed file, the lock let go"; }
arrow_back() { seen="the cursor is $(cursor)"; [ "$seen" = "the cursor is $arrow" ]; }
wait_until "$REACT_LIMIT" "the ordinary cursor back after Create typed file" arrow_back
rm -f "$expected"
: > "$work/f1.txt"; : > "$work/f2.txt"

# Boxes, while their actions have not ended (check_box).
click $EDIT6; key ctrl+a; typein "0"
click $BUTTON1
check_box "База должна содержать хотя бы 1 тур"
click $BUTTON5   # Find with the month field empty
check_box "'''' is not a valid integer value."
pointat $BUTTON1
after="$(cursor)"
[ "$after" = "$arrow" ] || fail "cursor after the boxes is $after, not $arrow"
shot "$artifacts/boxes-done.png"

echo "e2e ok"
