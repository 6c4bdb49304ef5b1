#!/usr/bin/env bash
# An unpacked package started as the desktop menu starts it, by a user with
# an empty home folder, under Xvfb.
#   first_start.sh ROOT ARTIFACTS
# ROOT holds usr/ of the package; screenshots go to ARTIFACTS.
set -euo pipefail
root="$(cd "$1" && pwd)"
mkdir -p "$2"
artifacts="$(cd "$2" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window.sh"
source "$here/desktop.sh"

if [ -z "${ZODIAC_FIRST_START_INNER:-}" ]; then
  rc=0
  ZODIAC_FIRST_START_INNER=1 in_xvfb "$XVFB_SCREEN" "$0" "$@" || rc=$?
  exit "$rc"
fi

unset QT_QPA_PLATFORM
launcher="$root/usr/libexec/zodiac/zodiac-launcher"
samples="$root/usr/share/zodiac"
home="$(mktemp -d)"
export HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
folder="$XDG_DATA_HOME/zodiac"
pid=""
cleanup() { [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; timeout 20 import -window root "$artifacts/failure.png" 2>/dev/null || true; exit 1; }

# Client-area centre of Load test data (the others are in window.sh).
BUTTON12="418 339"

# start DIR COMMAND: runs COMMAND in DIR and waits for the main window or a
# box (box_window).
start() {
  (cd "$1" && exec "$2") &
  pid=$!
  await_window box_window || true
}
no_box() { no_box_window || fail "an error box is open: $1"; }
same() { cmp -s "$1" "$2" || fail "$3"; }

# From a terminal the program works on the files of the current folder: in
# an empty one it reports the missing file, and nothing is seeded.
empty="$home/empty"
mkdir "$empty"
start "$empty" "$root/usr/bin/zodiac"
wait_until "$BOX_LIMIT" "an error box for a folder without person files" box_window_is bid
kill -9 "$pid"; wait "$pid" 2>/dev/null || true; pid=""
[ -z "$(ls -A "$empty")" ] || fail "a start from a terminal created files: $(ls -A "$empty")"
[ ! -e "$folder" ] || fail "a start from a terminal made $folder"

# First start from the menu, in the home folder: the window belongs to the
# package's menu entry and carries the icon the package installs.
check_icons "$root/usr/share"
start "$HOME" "$launcher"
no_box "at the first start"
check_window_entry "$root/usr/share/applications/org.example.zodiac.desktop"
same "$samples/f1.txt" "$folder/f1.txt" "f1.txt was not seeded from the samples"
same "$samples/f2.txt" "$folder/f2.txt" "f2.txt was not seeded from the samples"
[ "$(stat -c %a "$folder")" = 700 ] || fail "the launcher's folder is $(stat -c %a "$folder"), not its owner's alone"
shot "$artifacts/first-start.png"
click $BUTTON12
no_box "after Load test data"
shot "$artifacts/loaded.png"
close_window
same "$samples/f1.txt" "$folder/f1.txt" "f1.txt changed after the first start"
same "$samples/f2.txt" "$folder/f2.txt" "f2.txt changed after the first start"
for f in f1.txt f2.txt; do
  [ ! -e "$HOME/$f" ] || fail "the menu start made $f in the folder it was started from"
done

# The user empties the text file and deletes the typed one: the next start
# keeps the text file as it is and brings back only the missing one.
: > "$folder/f1.txt"
rm "$folder/f2.txt"
start "$HOME" "$launcher"
no_box "at the second start"
[ ! -s "$folder/f1.txt" ] || fail "the second start replaced the user's f1.txt"
same "$samples/f2.txt" "$folder/f2.txt" "the missing f2.txt was not seeded again"
# Load test data and Write to text file: the six lines written are what the
# load put into the six fields, the first person of the samples.
click $BUTTON12
no_box "after Load test data"
click $BUTTON3
no_box "after Write to text file"
shot "$artifacts/second-start.png"
close_window
head -n 6 "$samples/f1.txt" | cmp -s - "$folder/f1.txt" \
  || { od -c "$folder/f1.txt" | head; fail "the loaded fields were not the first sample person"; }

echo "first start ok"
