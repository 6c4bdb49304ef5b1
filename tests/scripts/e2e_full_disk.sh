#!/usr/bin/env bash
# The real program under Xvfb on a nearly full disk: its folder is a tmpfs
# of 128 KiB whose free pages a filler file takes. A failed Write to text
# file leaves f1.txt as it was, a failed Create typed file leaves whole
# records only; both say "Disk full." and work again once there is room.
#   e2e_full_disk.sh BUILD_DIR
# Needs root to mount the tmpfs. Screenshots are kept in
# BUILD_DIR/e2e-artifacts. Exit 77 = skipped.
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window.sh"
# Room for 520 persons in both files once the filler is gone.
tmpfs=(-t tmpfs -o size=128k tmpfs)

if [ -z "${ZODIAC_FULL_DISK_INNER:-}" ]; then
  skip_without_x xdotool xwininfo xprop import python3 dbus-run-session unshare mount
  # The tmpfs lives in a mount namespace of the test's own: however the test
  # ends, even killed, no mount is left behind.
  probe="$(mktemp -d)"
  unshare -m mount "${tmpfs[@]}" "$probe" 2>/dev/null && mounts=1 || mounts=""
  rmdir "$probe"
  [ -n "$mounts" ] || { echo "SKIPPED: cannot mount a tmpfs here (needs root and CAP_SYS_ADMIN)"; exit 77; }
  rc=0
  ZODIAC_FULL_DISK_INNER=1 in_xvfb "$XVFB_SCREEN" unshare -m -- dbus-run-session -- "$0" "$@" || rc=$?
  exit "$rc"
fi

use_atspi
artifacts="$build/e2e-artifacts"
mkdir -p "$artifacts"
disk="$(mktemp -d)"      # the program's folder
scratch="$(mktemp -d)"   # what the files are compared with, off the small disk
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; fi
  umount -l "$disk" 2>/dev/null || true
  rmdir "$disk" || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; timeout 20 import -window root "$artifacts/full-disk-failure.png" 2>/dev/null || true; exit 1; }
mount "${tmpfs[@]}" "$disk" || { echo "SKIPPED: cannot mount a tmpfs here"; exit 77; }

# fill: a filler file takes every free page, as tmpfs counts space.
fill() {
  dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null && fail "the filler did not fill the disk"
  [ "$(stat -f -c %a "$disk")" -eq 0 ] || fail "$(stat -f -c %a "$disk") pages still free"
}
no_box() { no_box_window || fail "a box is open $1"; }
# written FILE BYTES: the file has grown to BYTES, or a box came up instead;
# which one is checked after.
written() { [ "$(stat -c %s "$1")" -ge "$2" ] || ! no_box_window; }
# Files are rewritten in place, never replaced: the program keeps both open
# between actions, and a replaced file would keep its pages taken.
persons() {  # persons fit F1 LENGTH | persons many F1 F2 COUNT | persons records F2 COUNT
  "$py" - "$@" <<'PY'
import struct, sys
SIGNS = ["Овен", "Телец", "Близнецы", "Рак", "Лев", "Дева",
         "Весы", "Скорпион", "Стрелец", "Козерог", "Водолей", "Рыбы"]
SURNAMES = ["Иванов", "Петрова", "Сидоренко", "Ким", "Мельниченко-Гордеева"]
NAMES = ["Иван", "Мария", "Ольга", "Пётр", "Ян"]

def person(i, surname=None):
    return [surname if surname is not None else SURNAMES[i % 5] + str(i),
            NAMES[i % 5], SIGNS[i % 12], 1940 + i % 70, 1 + i % 12, 1 + i % 28]

def lines(p):
    return b"".join(str(f).encode("cp1251") + b"\r\n" for f in p)

def record(p):
    def text(s):
        b = s.encode("cp1251")
        return bytes([len(b)]) + b + bytes(30 - len(b))
    return text(p[0]) + text(p[1]) + text(p[2]) + bytes(3) + struct.pack("<iii", *p[3:])

def fit(i, left):
    """Persons from the i-th on, left bytes in all: surnames of 1 to 30
    letters take up what the ordinary ones leave."""
    bare = len(lines(person(i, "")))
    if bare + 1 <= left <= bare + 30:
        return [person(i, "Ф" * (left - bare))]
    for p in [person(i)] + [person(i, "Ф" * k) for k in range(30, 0, -1)]:
        if left - len(lines(p)) > 0:
            rest = fit(i + 1, left - len(lines(p)))
            if rest is not None:
                return [p] + rest
    return None

mode, args = sys.argv[1], sys.argv[2:]
if mode == "fit":
    ps = fit(0, int(args[1]))
    open(args[0], "wb").write(b"".join(map(lines, ps)))
elif mode == "many":
    ps = [person(i) for i in range(int(args[2]))]
    open(args[0], "wb").write(b"".join(map(lines, ps)))
    open(args[1], "wb").write(b"".join(map(record, ps)))
elif mode == "records":
    open(args[0], "wb").write(b"".join(record(person(1000 + i)) for i in range(int(args[1]))))
PY
}

# Write to text file: f1.txt of whole persons ends 42 bytes short of its
# last page, fewer than the person takes, so the write stops inside it.
persons fit "$disk/f1.txt" $((4096 - 42))
: > "$disk/f2.txt"
cp "$disk/f1.txt" "$scratch/f1.before"
fill
(cd "$disk" && exec "$build/zodiac") &
pid=$!
await_window
pointat $BUTTON3
arrow="$(cursor)"
enter_person "Vasilevskaya-Konstantinova" "Margarita"
person=$'Vasilevskaya-Konstantinova\r\nMargarita\r\n\xce\xe2\xe5\xed\r\n1985\r\n3\r\n21\r\n'
click $BUTTON3
check_box "Disk full." "$artifacts/full-disk-write.png"
cmp "$scratch/f1.before" "$disk/f1.txt" || { od -c "$disk/f1.txt" | tail -n 8; fail "f1.txt after Write to text file on a full disk"; }
rm "$disk/filler"
click $BUTTON3
wait_until "$REACT_LIMIT" "f1.txt to take the person, or a box" \
  written "$disk/f1.txt" $(($(stat -c %s "$scratch/f1.before") + $(printf '%s' "$person" | wc -c)))
no_box "after Write to text file with room on the disk"
{ cat "$scratch/f1.before"; printf '%s' "$person"; } | cmp - "$disk/f1.txt" \
  || { od -c "$disk/f1.txt" | tail -n 8; fail "f1.txt after Write to text file with room on the disk"; }

# Create typed file: emptying f2.txt frees its one page, room for 37 of the
# 520 records only.
count=520
persons many "$disk/f1.txt" "$scratch/f2.expected" $count
persons records "$disk/f2.txt" 5
fill
click $BUTTON11
check_box "Disk full." "$artifacts/full-disk-create.png"
size="$(stat -c %s "$disk/f2.txt")"
echo "f2.txt on the full disk: $size bytes, $((size / 108)) records"
[ "$size" -gt 0 ] && [ $((size % 108)) -eq 0 ] && [ "$size" -lt $((count * 108)) ] \
  || fail "f2.txt is $size bytes after Create typed file on a full disk"
head -c "$size" "$scratch/f2.expected" | cmp - "$disk/f2.txt" || fail "f2.txt holds other records than the first persons'"
rm "$disk/filler"
click $BUTTON11
wait_until "$REACT_LIMIT" "f2.txt to take the $count records, or a box" written "$disk/f2.txt" $((count * 108))
no_box "after Create typed file with room on the disk"
cmp "$scratch/f2.expected" "$disk/f2.txt" || fail "f2.txt after Create typed file with room on the disk"

close_window
echo "e2e full disk ok"
