#!/usr/bin/env bash
# The real window as a blind user hears it: the screen reader Orca on the
# window's AT-SPI bus, under openbox on Xvfb, and the window walked by keys
# alone. What Orca says is read from its debug log, where each phrase it
# would speak is a "SPEECH OUTPUT:" line; no sound card is needed.
#   e2e_orca.sh BUILD_DIR QT_VERSION [announcements]
# With "announcements", the same walk where each action that needs no box
# must also be heard telling what it did; skipped where Qt has no
# announcements (before 6.8), so that ctest says they were not heard.
# The log is kept in BUILD_DIR/e2e-artifacts. Exit 77 = skipped.
set -euo pipefail
build="$(cd "$1" && pwd)"
# The Qt the program was built with: what it can tell a screen reader.
qt="${2:-0}"
announces=""
if [ "${3:-}" = announcements ]; then
  [ "$(printf '%s\n' "$qt" 6.8 | sort -V | head -n1)" = 6.8 ] \
    || { echo "SKIPPED: Qt $qt has no announcements for screen readers (Qt 6.8 has)"; exit 77; }
  announces=1
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window.sh"

if [ -z "${ZODIAC_E2E_INNER:-}" ]; then
  skip_without_x xdotool xwininfo python3 dbus-run-session openbox script
  command -v orca >/dev/null || { echo "SKIPPED: orca is not installed"; exit 77; }
fi
# A PID namespace needs root, or a user namespace of the user's own.
own_pids=(unshare --pid --fork --kill-child --mount --mount-proc)
[ "$(id -u)" -eq 0 ] || own_pids=(unshare --user --map-current-user --pid --fork --kill-child --mount --mount-proc)
"${own_pids[@]}" true 2>/dev/null \
  || { echo "SKIPPED: no PID namespace can be made here for the tests' own Orca (${own_pids[*]})"; exit 77; }
own_session "$XVFB_SCREEN" "$0" "$@"

use_atspi
artifacts="$build/e2e-artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
pid="" wm="" orca=""
cleanup() {
  [ -n "$pid" ] && { kill -9 "$pid"; wait "$pid" || true; } 2>/dev/null
  [ -n "$orca" ] && { kill -KILL "$orca"; wait "$orca" || true; } 2>/dev/null
  [ -n "$wm" ] && end_process "$wm" openbox
  [ -f "$work/orca.log" ] && cp "$work/orca.log" "$artifacts/orca${announces:+-announcements}.log"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "Orca said last:"; said | tail -n 12; exit 1; }

# said: every phrase Orca has spoken so far, one a line. Each is logged
# with its voice after it, or "None" where Orca 48 has no voice for it.
said() { sed -n "s/.*SPEECH OUTPUT: '\(.*\)' \{0,1\}\({.*\|None\)\$/\1/p" "$work/orca.log" 2>/dev/null | sed 's/ *$//'; }
# mark: where the next phrase waited for may start.
mark() { from=$(said | wc -l); }
# What is checked is what a user hears, not how one Orca joins or ends its
# phrases: Orca 43 says "Знак зодиака combo box." and "Рак." apart, Orca 48
# "Знак зодиака combo box Рак." at once. So the phrases since the mark are
# read as one text, their full stops dropped, and a thing to hear is an
# extended regular expression that stands there between word breaks (with a
# leading "*", anywhere). Role names are Orca's, which follow AT-SPI's: a
# push button is "button" from AT-SPI 2.56 on.
BUTTON="(push )?button"
# A field with spin arrows is a spin button; Orca 43 says its value before
# the role, Orca 48 after.
SPIN="( [0-9]+)? spin button"
# heard_in N PATTERN: the first N phrases since the mark hold PATTERN.
heard_in() {
  local pattern="(^| )($2)( |\$)"
  [ "${2#\*}" = "$2" ] || pattern="${2#\*}"
  said | tail -n +"$((from + 1))" | head -n "$1" | sed 's/\.$//' | paste -sd' ' | grep -q -E -e "$pattern"
}
# says PATTERN: Orca has said it since the mark; the mark moves past the
# phrase where it ends.
says() {
  local n k
  n=$(said | tail -n +"$((from + 1))" | wc -l)
  for ((k = 1; k <= n; k++)); do
    heard_in "$k" "$1" && { from=$((from + k)); return 0; }
  done
  seen="since the key it said: $(said | tail -n +"$((from + 1))" | paste -sd'|')"
  return 1
}
hear() { wait_until "$REACT_LIMIT" "Orca to say \"$1\"${2:+ after $2}" says "$1"; }
# press KEY PATTERN...: presses the key, then waits for Orca to say each
# pattern, in order, in one phrase or in several.
press() {
  local k=$1 all=$2 p
  shift 2
  for p in "$@"; do all="$all( .* | )$p"; done
  mark
  xdo key "$k"
  hear "$all" "$k"
}
# heard_as CONTROL: how Orca tells a stop of the Tab ring as the focus
# comes to it: the name a screen reader says for it and its role, from
# the controls' table.
heard_as() {
  case ${RING_ROLE[$1]} in
    push-button) echo "${RING_NAME[$1]} $BUTTON" ;;
    spin-button) echo "${RING_NAME[$1]}$SPIN" ;;
    text) echo "${RING_NAME[$1]} text" ;;
    combo-box) echo "${RING_NAME[$1]} combo box" ;;
    *) echo "${RING_NAME[$1]}" ;;
  esac
}
# next [PATTERN...], prev [PATTERN...]: Tab, Shift+Tab to the next stop of
# the ring; Orca tells it (heard_as), then says each PATTERN.
next() { focused=$(ring_after "$focused"); press Tab "$(heard_as "$focused")" "$@"; }
prev() { focused=$(ring_before "$focused"); press shift+Tab "$(heard_as "$focused")" "$@"; }
# next_as PATTERN..., prev_as PATTERN...: the same, told as the patterns say.
next_as() { focused=$(ring_after "$focused"); press Tab "$@"; }
prev_as() { focused=$(ring_before "$focused"); press shift+Tab "$@"; }
# walk_to CONTROL, walk_back_to CONTROL: next, prev until CONTROL has the
# focus, each stop told on the way.
walk_to() { while [ "$focused" != "$1" ]; do next; done; }
walk_back_to() { while [ "$focused" != "$1" ]; do prev; done; }
# none_since LINE PATTERN: Orca has not said PATTERN after its phrase LINE
# (a count of phrases) up to the last one waited for.
none_since() {
  local mark=$from
  from=$1
  ! heard_in "$((mark - $1))" "$2"
  local rc=$?
  from=$mark
  return "$rc"
}

start_openbox "$work/openbox.log"

# Orca writes its log in blocks to a file, but line by line to a terminal:
# script gives it one and copies it to the log as it comes.
mkdir -p "$work/home"
: >"$work/orca.log"
# Orca keeps to itself: a PID namespace where it sees no other Orca of the
# user, a process name of its own by which none finds it (own_orca.py), and
# the buses of this session; it has no speech server and no sound
# (own_orca.py). bash is the namespace's first process, which must take in
# the orphans of any process Orca starts.
# unshare ignores SIGTERM while it waits, so it is ended with SIGKILL, and
# everything in the namespace with it.
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  "${own_pids[@]}" bash -c 'script -qfec "exec $1 $2 --debug-file=/dev/tty" "$3" & wait' \
  own-orca "$py" "$here/own_orca.py" "$work/orca.log" </dev/null >/dev/null 2>&1 &
orca=$!
from=0
wait_until "$START_LIMIT" "Orca to start" says "Screen reader on"
# no_speech_server WHEN: nothing in Orca's namespace is a speech server or
# one of its voice modules (Speech Dispatcher's sd_*), which would speak
# aloud or hang on a machine with no sound device.
no_speech_server() {
  local first servers
  first=$(pgrep -P "$orca" | head -n 1)
  [ -n "$first" ] || fail "Orca's namespace is gone $1"
  servers=$(pgrep -l --ns "$first" --nslist pid | grep -E ' (speech-dispatch|sd_|spiel)' || true)
  [ -z "$servers" ] || fail "Orca started a speech server $1: $servers"
}
no_speech_server "as it started"

: >"$work/f1.txt"
: >"$work/f2.txt"
# Cyrillic letters (the names typed, the sign list's first letter) get keys
# of their own before the program starts, and are pressed by those keys'
# own (Unicode) names: a name xdotool finds no key for is remapped on the fly,
# which races with the program reading the key.
within "$HELPER_LIMIT" "binding keys" "$py" "$here/x11.py" keys "ИвановИванр"
# Qt's complaints that Orca answered a key late go to a file of their own.
(cd "$work" && exec "$build/zodiac" 2>"$work/zodiac.log") &
pid=$!
await_window
hear "Фамилия text" "the window opening"

# Flat review (the keypad: 8 the line, 7 the one above, 9 the one below)
# reads the window line by line as drawn: the surname field on its label's
# line, the title of its group on the line above, the panel's label above
# that. Orca 43 and 48 log each line it reads as a list of phrases, Orca 51
# as one phrase.
reviewed() { sed -n "s/.*SPEECH OUTPUT: '\(.*\)' \{0,1\}\[\{0,1\}{.*/\1/p" "$work/orca.log" 2>/dev/null; }
# review KEY LINE: the key, then Orca reading a line that LINE (an extended
# regular expression) matches whole.
review() {
  local before
  before=$(reviewed | wc -l)
  xdo key "$1"
  wait_until "$REACT_LIMIT" "Orca's flat review to read the line \"$2\" after $1" review_read "$before" "$2"
}
review_read() {
  local lines
  lines=$(reviewed | tail -n +"$(($1 + 1))")
  seen="flat review read: ${lines//$'\n'/|}"
  grep -q -x -E -e "$2" <<<"$lines"
}
# Orca 51 (Debian unstable) reads the line above the surname's otherwise:
# its flat review is not held to Orca 43's and 48's lines, and says so.
orca_major=$(orca --version 2>/dev/null | sed -n 's/^[^0-9]*\([0-9][0-9]*\).*/\1/p' | head -n 1)
if [ "${orca_major:-0}" -ge 51 ]; then
  echo "NOTE: flat review not checked on Orca $orca_major, whose lines above the surname's differ"
else
  review KP_Up "Фамилия .*"
  review KP_Home "Ввод данных о человеке"
  review KP_Home "Информация"
  review KP_Page_Up "Ввод данных о человеке"
  review KP_Page_Up "Фамилия .*"
fi

# A click in the surname field, then Tab: the name field is spoken.
mark
click $EDIT1
focused=edit1
next

# Forwards round the whole window, then backwards and on to the surname
# field: every stop by its name and role (the fields' values, "1", are
# spoken before them).
for _ in "${RING[@]}"; do next; done
for _ in "${RING[@]}"; do prev; done
walk_back_to edit1

# The sign list, closed: each sign as the keys change it.
walk_to Edit3
press Down "Овен"
press Down "Телец"
press End "Рыбы"
press Up "Водолей"
press Home "Овен"
press Next "Телец"
press Prior "Овен"
press U0440 "Рак"
# Back on the list, its sign is spoken after its name.
next
prev "Рак"

# Chosen in the open list: spoken as it is reached, then once as the list
# closes.
# Orca 43 names the list as it opens, Orca 48 its entry.
press alt+Down "List with 12 items|Рак"
press Down "Лев"
press Return "$(heard_as Edit3)" "Лев"
closed=$from
next
none_since "$closed" "Лев" || fail "the sign chosen in the open list was spoken twice as the list closed"

# Clear inputs, then back on the list: no sign is left to say.
walk_to Button7
xdo key space; settle
walk_back_to Edit5
cleared=$(said | wc -l)
prev
next
none_since "$cleared" "Лев" || fail "the list spoke the sign Clear inputs had cleared"

# As before: a typed key echoed, a box read with its text and its button.
walk_to Edit7
press x "x"
next
press space "*is not a valid integer value" "OK $BUTTON"
press Return "$(heard_as Button5)"

# The whole task by keys, as a blind user does it: the number of places and
# Apply, a person typed in and added, Output and the grid read, Clear table
# and the grid read again, Write, Create and Load. Each action that needs no
# box tells what it did, in the run with announcements.
# tells KEY ANNOUNCEMENT: the key starts an action, which is announced in
# the run with announcements; otherwise the key's echo is waited for.
tells() {
  if [ -n "$announces" ]; then press "$1" "$2"; else press "$1" "$1"; fi
}
walk_to edit6
typein 2
prev
tells space "Мест в базе данных: 2"
walk_to edit1
typein "Иванов"
next
typein "Иван"
walk_to Edit9
typein 21
# The arrow keys step the day; each value is said.
press Up "22"
press Down "21"
next
key Home; typein 1985
next
press Down "Овен"
next
typein 3
next
tells space "Добавлен: Иванов Иван. Занято мест: 1 из 2"
# Back through the person's fields: each value said whole, before or after
# its field's name (Orca 43 says a text's value first, Orca 48 after).
both() { echo "($1( .* | )$2|$2( .* | )$1)"; }
# prev_holding VALUE: Shift+Tab to a field that holds VALUE.
prev_holding() { prev_as "$(both "$(heard_as "$(ring_before "$focused")")" "$1")"; }
back=$(said | wc -l)
for value in 3 Овен 1985 21 Иван Иванов; do prev_holding "$value"; done
walk_to Button2
# Never cut by its last character (as Orca 43 read a field whose text
# attribute runs ended short of it).
none_since "$back" "198|Ива|Ивано" || fail "a field's value was said cut short"
walk_to Button4
tells space "Выведено в таблицу людей: 1"
# The grid after Output: its cells as they now are. Reached, it says where
# the focus is: the table and its current cell. Orca 43 and 48 read the
# cell's whole row with it, Orca 51 the cell alone with its row and column
# headers; along the row by the arrow keys each cell is said, so that the
# person is heard whole either way.
prev "Иванов"
press Right "Иван"
press Right "Овен"
press Left "Иван"
press Left "Иванов"
# Back with its current cell selected, Orca 48 reads the row alone: it
# goes to the selected cell of a table that takes the focus.
prev
next_as "Иванов"
walk_back_to Button9
tells space "Таблица очищена"
# The grid after Clear table: none of the cells it had. (Orca 48 enters a
# grid of empty cells by their state alone; Orca 43 says nothing of an
# empty cell.)
GRID="$(heard_as StringGrid1)|not selected"
walk_to Button5
cleared=$(said | wc -l)
next_as "$GRID"
key Right; key Left
next
prev_as "$GRID"
prev
none_since "$cleared" "Иванов|Иван|Овен|1985" || fail "the grid read a cell Clear table had cleared"
walk_back_to Button3
tells space "Записан в текстовый файл f1.txt: Иванов Иван"
# A second record, of another sign, for Load to read after the first.
walk_back_to Edit3
press U0440 "Рак"
walk_to Button3
tells space "Записан в текстовый файл f1.txt: Иванов Иван"
next
tells space "Типизированный файл f2.txt создан, записей в нём: 2"
next
# Load twice, the focus kept on its button: each time the sign loaded is
# the list's value, in the announcement where Qt has them, and never told
# as the focus moving to the list or to an entry of it (Orca would name the
# panel, the list and its sign). The announcement's sign stands before a
# comma, which the check of a sign said alone passes by.
loaded=$(said | wc -l)
tells space "Введены тестовые данные: Иванов Иван, Овен, 21.3.1985"
tells space "Введены тестовые данные: Иванов Иван, Рак, 21.3.1985"
# What Orca said for Load, all of it, comes before the next stop.
next
none_since "$loaded" "Ввод данных о человеке panel|$(heard_as Edit3)|List with 12 items|list item|Овен|Рак" \
  || fail "Load told the focus moving to the sign list"
[ "$(sed -n 1p "$work/f1.txt" | tr -d '\r')" = "$(printf 'Иванов' | iconv -f UTF-8 -t CP1251)" ] \
  || fail "f1.txt does not start with the person written"
# The sign list after Load holds the sign loaded; moved through in the open
# list and closed by Escape, it keeps it, and says it on every return.
walk_back_to Edit5
prev "Рак"
press alt+Down "List with 12 items|Рак"
press Down "Лев"
press Down "Дева"
escaped=$(said | wc -l)
press Escape "*"
next
prev "Рак"
next
prev "Рак"
none_since "$escaped" "Лев|Дева" || fail "the list said a sign Escape left unchosen"

# Clear inputs, then the spin fields reached by Shift+Tab: none is told
# with a number it does not show (the arrows' last place, as before). Orca
# reads a spin button's value where its text is empty, and AT-SPI carries a
# value as a number whatever it is: a field that shows none has 0 said.
cleared_spins() {
  walk_to Button7
  tells space "Поля ввода очищены"
  walk_back_to Button2
  prev_empty
  walk_back_to Edit4
  prev_empty
  walk_back_to edit1
  prev_empty
}
# prev_empty: Shift+Tab to a spin field left empty: its name and role, and
# no number in what is said of it but that 0.
prev_empty() {
  local before
  before=$(said | wc -l)
  focused=$(ring_before "$focused")
  press shift+Tab "${RING_NAME[$focused]}( 0)? spin button"
  none_since "$before" "*[1-9]" || fail "${RING_NAME[$focused]} told a number where it shows none"
}
# From the surname, its text selected, Shift+Tab straight round to the
# number of places, then the arrows: each step said (the field left tells
# nothing after the new focus, which Orca 48 followed back there).
round_to_places() {
  typein 0
  next
  typein "Иванов"
  next
  prev
  prev
  for value in 1 2 3; do press Up "$value"; done
  for value in 2 1 0; do press Down "$value"; done
}
cleared_spins
round_to_places

no_speech_server "on the walk"
echo "e2e orca ok"
