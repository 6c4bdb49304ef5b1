#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the desktop entry.
#   install_check.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/zodiac share/applications/zodiac.desktop share/icons/hicolor/scalable/apps/zodiac.svg; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/zodiac" ] || { echo "bin/zodiac is not executable"; exit 1; }
desktop-file-validate "$prefix/share/applications/zodiac.desktop"
grep -q '^Exec=zodiac$' "$prefix/share/applications/zodiac.desktop"
echo "install ok"
