#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what the menu needs:
# the entry that names the launcher, the launcher, the samples it seeds from,
# and the seeding itself.
#   install_check.sh BUILD_DIR
set -euo pipefail
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$here/../../data"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }

entry=share/applications/org.example.zodiac.desktop
for f in bin/zodiac libexec/zodiac/zodiac-launcher libexec/zodiac/seed \
         share/zodiac/f1.txt share/zodiac/f2.txt "$entry" \
         share/icons/hicolor/scalable/apps/zodiac.svg \
         share/metainfo/org.example.zodiac.metainfo.xml \
         share/man/man1/zodiac.1 share/man/ru/man1/zodiac.1; do
  [ -e "$prefix/$f" ] || fail "missing after install: $f"
done
for f in bin/zodiac libexec/zodiac/zodiac-launcher libexec/zodiac/seed; do
  [ -x "$prefix/$f" ] || fail "$f is not executable"
done
cmp -s "$data/f1.txt" "$prefix/share/zodiac/f1.txt" || fail "installed f1.txt differs from data/f1.txt"
cmp -s "$data/f2.txt" "$prefix/share/zodiac/f2.txt" || fail "installed f2.txt differs from data/f2.txt"

# The menu starts the launcher of this very prefix, by its absolute path.
desktop-file-validate "$prefix/$entry"
grep -qx "Exec=$prefix/libexec/zodiac/zodiac-launcher" "$prefix/$entry" \
  || fail "Exec of the entry: $(grep '^Exec=' "$prefix/$entry")"
grep -qx 'Icon=zodiac' "$prefix/$entry" || fail "Icon of the entry"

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
echo "install ok"
