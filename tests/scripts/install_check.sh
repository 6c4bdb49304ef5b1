#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what the menu needs:
# the entry that names the launcher, the launcher, the samples it seeds from,
# the seeding itself, and the icons. With --window it also starts the
# installed program from its entry under Xvfb and checks that the window
# belongs to the entry and carries the icon, and that a folder the launcher
# cannot make is told in a box (exit 77: skipped, no Xvfb).
#   install_check.sh BUILD_DIR [--window]
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window.sh"
source "$here/desktop.sh"
if [ "${2:-}" = --window ] && [ -z "${ZODIAC_INSTALL_INNER:-}" ]; then
  skip_without_x xdotool xwininfo xprop python3 dbus-run-session
  rc=0
  ZODIAC_INSTALL_INNER=1 in_xvfb "$XVFB_SCREEN" dbus-run-session -- "$0" "$@" || rc=$?
  exit "$rc"
fi
data="$here/../../data"
prefix="$(mktemp -d)"
pid=""
cleanup() { [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "$prefix"; }
trap cleanup EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }

entry=share/applications/org.example.zodiac.desktop
for f in bin/zodiac libexec/zodiac/zodiac-launcher libexec/zodiac/seed libexec/zodiac/zodiac-box \
         share/zodiac/f1.txt share/zodiac/f2.txt "$entry" \
         share/icons/hicolor/scalable/apps/zodiac.svg \
         share/metainfo/org.example.zodiac.metainfo.xml \
         share/man/man1/zodiac.1 share/man/ru/man1/zodiac.1; do
  [ -e "$prefix/$f" ] || fail "missing after install: $f"
done
for f in bin/zodiac libexec/zodiac/zodiac-launcher libexec/zodiac/seed libexec/zodiac/zodiac-box; do
  [ -x "$prefix/$f" ] || fail "$f is not executable"
done
cmp -s "$data/f1.txt" "$prefix/share/zodiac/f1.txt" || fail "installed f1.txt differs from data/f1.txt"
cmp -s "$data/f2.txt" "$prefix/share/zodiac/f2.txt" || fail "installed f2.txt differs from data/f2.txt"

# The menu starts the launcher of this very prefix, by its absolute path.
desktop-file-validate "$prefix/$entry"
grep -qx "Exec=$prefix/libexec/zodiac/zodiac-launcher" "$prefix/$entry" \
  || fail "Exec of the entry: $(grep '^Exec=' "$prefix/$entry")"
grep -qx 'Icon=zodiac' "$prefix/$entry" || fail "Icon of the entry"
check_icons "$prefix/share"

# Seeding: a new folder gets both samples; a file the user changed stays as
# it is, and only a missing one is copied again.
seed="$prefix/libexec/zodiac/seed"
work="$prefix/home/data/zodiac"
"$seed" "$prefix/share/zodiac" "$work"
[ "$(stat -c %a "$work")" = 700 ] || fail "a new folder is $(stat -c %a "$work"), not the owner's alone"
[ "$(stat -c %a "$(dirname "$work")")" = 700 ] || fail "a new folder above it is not the owner's alone"
cmp -s "$data/f1.txt" "$work/f1.txt" || fail "seeded f1.txt"
cmp -s "$data/f2.txt" "$work/f2.txt" || fail "seeded f2.txt"
printf 'mine\r\n' > "$work/f1.txt"
rm "$work/f2.txt"
"$seed" "$prefix/share/zodiac" "$work"
[ "$(cat "$work/f1.txt")" = $'mine\r' ] || fail "seeding replaced the user's f1.txt"
cmp -s "$data/f2.txt" "$work/f2.txt" || fail "a missing f2.txt was not seeded again"
# A folder the user already has keeps the mode it has.
chmod 755 "$work"
rm "$work/f2.txt"
"$seed" "$prefix/share/zodiac" "$work"
[ "$(stat -c %a "$work")" = 755 ] || fail "seeding changed an existing folder's mode"
# A folder that cannot be made (a file stands where a folder above it should
# be): seeding fails and says so, naming the folder and the system's reason.
blocked="$prefix/home/file"
: > "$blocked"
reason="$(mkdir -p "$blocked/zodiac" 2>&1 || true)"; reason="${reason##*: }"
said="$("$seed" "$prefix/share/zodiac" "$blocked/zodiac" 2>&1)" && fail "seeding under a file succeeded"
[ "$said" = "Не удалось создать папку «$blocked/zodiac» для файлов программы: $reason" ] \
  || fail "seeding under a file said: $said"

if [ "${2:-}" = --window ]; then
  # Started as the menu starts it: the entry's Exec, in an empty home.
  unset QT_QPA_PLATFORM
  export HOME="$prefix/menu" XDG_DATA_HOME="$prefix/menu/data" XDG_RUNTIME_DIR="$prefix/run"
  mkdir -p "$HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  (cd "$HOME" && exec "$(sed -n 's/^Exec=//p' "$prefix/$entry")") &
  pid=$!
  await_window
  check_window_entry "$prefix/$entry"
  close_window

  # Its folder cannot be made: the menu start shows the program's error box
  # saying so, and the program does not start.
  use_atspi
  export XDG_DATA_HOME="$blocked"
  (cd "$HOME" && exec "$(sed -n 's/^Exec=//p' "$prefix/$entry")") 2>"$prefix/launcher.err" &
  pid=$!
  within "$HELPER_LIMIT" "the box over AT-SPI" "$py" "$here/atspi.py" box zodiac "$said." \
    || fail "no box for the folder that cannot be made"
  wait_until "$BOX_LIMIT" "the box's window on the screen" box_window_is wid
  # Mapped, the box takes the keyboard focus only once its program has
  # handled the map, in its event loop: the key waits for that.
  settle
  # The box is a program of its own, which ends with it.
  xdo key Return
  wait_until "$REACT_LIMIT" "the launcher to end after its box was closed" gone "$pid"
  rc=0
  wait "$pid" || rc=$?
  pid=""
  [ "$rc" -ne 0 ] || fail "the launcher ended well with no folder"
  # Its line, among what Qt itself may print there (Qt 6.11 warns of an
  # AT-SPI call it does not answer).
  grep -q -x -F -e "$said" "$prefix/launcher.err" || fail "the launcher said: $(cat "$prefix/launcher.err")"
  ask "the window Проект" xdotool search --name '^Проект$' >/dev/null && fail "the program started with no folder"
  echo "no folder: a box said \"$said.\""
fi
echo "install ok"
