#!/usr/bin/env bash
# The real window as a blind user hears it: the screen reader Orca on the
# window's AT-SPI bus, under openbox on Xvfb, and the window walked by keys
# alone. What Orca says is read from its debug log, where each phrase it
# would speak is a "SPEECH OUTPUT:" line; no sound card is needed.
#   e2e_orca.sh BUILD_DIR
# The log is kept in BUILD_DIR/e2e-artifacts. Exit 77 = skipped.
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window.sh"

if [ -z "${ZODIAC_E2E_INNER:-}" ]; then
  skip_without_x xdotool xwininfo python3 dbus-run-session openbox script
  command -v orca >/dev/null || { echo "SKIPPED: orca is not installed"; exit 77; }
fi
own_session "$XVFB_SCREEN" "$0" "$@"

use_atspi
artifacts="$build/e2e-artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
pid="" wm="" orca=""
cleanup() {
  [ -n "$pid" ] && { kill -9 "$pid"; wait "$pid" || true; } 2>/dev/null
  [ -n "$orca" ] && end_process "$orca" orca
  [ -n "$wm" ] && end_process "$wm" openbox
  [ -f "$work/orca.log" ] && cp "$work/orca.log" "$artifacts/orca.log"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "Orca said last:"; said | tail -n 12; exit 1; }

# said: every phrase Orca has spoken so far, one a line.
said() { sed -n "s/.*SPEECH OUTPUT: '\(.*\)' \{0,1\}{.*/\1/p" "$work/orca.log" 2>/dev/null | sed 's/ *$//'; }
# mark: where the next phrase waited for may start.
mark() { from=$(said | wc -l); }
# says PHRASE: Orca has spoken, since the mark, the phrase (a full stop
# after it or not; with a leading "*", any phrase holding the rest); the
# mark moves past it.
says() {
  local n match=(-x -e "$1" -e "$1.")
  [ "${1#\*}" = "$1" ] || match=(-e "${1#\*}")
  n=$(said | tail -n +"$((from + 1))" | grep -n -m1 -F "${match[@]}" | cut -d: -f1 || true)
  [ -n "$n" ] || { seen="since the key it said: $(said | tail -n +"$((from + 1))" | paste -sd'|')"; return 1; }
  from=$((from + n))
}
hear() { wait_until "$REACT_LIMIT" "Orca to say \"$1\"${2:+ after $2}" says "$1"; }
# press KEY PHRASE...: presses the key, then waits for Orca to say each
# phrase, in order.
press() {
  local k=$1 p
  shift
  mark
  xdo key "$k"
  for p in "$@"; do hear "$p" "$k"; done
}
# none_since LINE PHRASE: Orca has not said PHRASE after its phrase LINE
# (a count of phrases) up to the last one waited for.
none_since() {
  ! said | sed -n "$(($1 + 1)),${from}p" | grep -q -F -x -e "$2" -e "$2."
}

start_openbox "$work/openbox.log"

# Orca writes its log in blocks to a file, but line by line to a terminal:
# script gives it one and copies it to the log as it comes.
mkdir -p "$work/home"
: >"$work/orca.log"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  script -qfec "exec orca --debug-file=/dev/tty" "$work/orca.log" </dev/null >/dev/null 2>&1 &
orca=$!
from=0
wait_until "$START_LIMIT" "Orca to start" says "Screen reader on"

: >"$work/f1.txt"
: >"$work/f2.txt"
# Qt's complaints that Orca answered a key late go to a file of their own.
(cd "$work" && exec "$build/zodiac" 2>"$work/zodiac.log") &
pid=$!
await_window
hear "Фамилия text" "the window opening"

# A click in the surname field, then Tab: the name field is spoken.
mark
click $EDIT1
press Tab "Имя text"

# Forwards round the whole window, then backwards: every stop by its name
# and role (the fields' values, "1", are spoken before them).
STOPS=(
  "Число: text" "Год: text" "Знак зодиака combo box" "Месяц: text"
  "Добавить человека в массив push button" "Записать в текстовый файл push button"
  "Создать типизированный файл push button" "Ввести тестовые данные из файла push button"
  "Очистить push button" "Удалить базу данных push button" "Очистить таблицу push button"
  "Месяц text" "Найти push button" "Таблица людей" "Вывести массив в таблицу push button"
  "Сортировать массив по Знакам зодиака push button" "Применить push button"
  "Количество людей в базе данных: text" "Фамилия text" "Имя text"
)
for stop in "${STOPS[@]}"; do press Tab "$stop"; done
for ((i = ${#STOPS[@]} - 2; i >= 0; i--)); do press shift+Tab "${STOPS[i]}"; done
press shift+Tab "Имя text"
press shift+Tab "Фамилия text"

# The sign list, closed: each sign as the keys change it.
press Tab "Имя text"; press Tab "Число: text"; press Tab "Год: text"
press Tab "Знак зодиака combo box"
press Down "Овен"
press Down "Телец"
press End "Рыбы"
press Up "Водолей"
press Home "Овен"
press Next "Телец"
press Prior "Овен"
press Cyrillic_er "Рак"
# Back on the list, its sign is spoken after its name.
press Tab "Месяц: text"
press shift+Tab "Знак зодиака combo box" "Рак"

# Chosen in the open list: spoken as it is reached, then once as the list
# closes.
press alt+Down "List with 12 items"
press Down "Лев"
press Return "Знак зодиака combo box" "Лев"
closed=$from
press Tab "Месяц: text"
none_since "$closed" "Лев" || fail "the sign chosen in the open list was spoken twice as the list closed"

# Clear inputs ("Очистить"), then back on the list: no sign is left to say.
for stop in "Добавить человека в массив push button" "Записать в текстовый файл push button" \
  "Создать типизированный файл push button" "Ввести тестовые данные из файла push button" \
  "Очистить push button"; do
  press Tab "$stop"
done
xdo key space; settle
for stop in "Ввести тестовые данные из файла push button" "Создать типизированный файл push button" \
  "Записать в текстовый файл push button" "Добавить человека в массив push button" "Месяц: text"; do
  press shift+Tab "$stop"
done
cleared=$(said | wc -l)
press shift+Tab "Знак зодиака combo box"
press Tab "Месяц: text"
none_since "$cleared" "Лев" || fail "the list spoke the sign Clear inputs had cleared"

# As before: a typed key echoed, a box read with its text and its button.
for stop in "Добавить человека в массив push button" "Записать в текстовый файл push button" \
  "Создать типизированный файл push button" "Ввести тестовые данные из файла push button" \
  "Очистить push button" "Удалить базу данных push button" "Очистить таблицу push button" \
  "Месяц text"; do
  press Tab "$stop"
done
press x "x"
press Tab "Найти push button"
press space "*is not a valid integer value" "OK push button"
press Return "Найти push button"

echo "e2e orca ok"
