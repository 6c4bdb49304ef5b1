# Shared by scripts/run and scripts/test: install what is missing, build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the program needs to be built and to run: scripts/run
# installs only these.
PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  # Draws the icon's PNG sizes from its SVG.
  librsvg2-bin
  fonts-dejavu-core
  # A native window, with Qt's own decorations, on a Wayland desktop.
  qt6-wayland
)

# What the tests and benchmarks need beside them (scripts/test, scripts/package).
# shellcheck disable=SC2034  # for the scripts that source this
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick desktop-file-utils python3
  # The end-to-end tests read the window over AT-SPI on a session bus of
  # their own, and the cursor on the X server; one runs the window on a
  # headless Wayland compositor.
  python3-pyatspi at-spi2-core dbus-daemon python3-xlib weston
  # A real window manager for the test on screens too small for the window.
  openbox
  # The screen reader that a blind user hears the window with.
  orca
  # Tools the tests run that a minimal Debian may lack (newer ones do):
  # unshare, mount, script.
  util-linux mount bsdutils
)

# What the tests use where the Debian packages it, at a version from which
# it serves: KDE's own style for Qt 6, Plasma 6's (Debian 13 on; Debian
# 12's is Plasma 5's, for Qt 5), which the form is checked under too.
# shellcheck disable=SC2034  # for the scripts that source this
TEST_PACKAGES_WHERE_PACKAGED=("kde-style-breeze>=4:6")

# How long apt waits for another apt or dpkg on the machine to finish.
APT_LOCK_WAIT=600

# ensure_packages [PACKAGE...]: PACKAGES and those given.
ensure_packages() {
  install_missing "${PACKAGES[@]}" "$@"
}

# install_missing PACKAGE...: only the packages given, those not installed.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local apt=(apt-get -o DPkg::Lock::Timeout="$APT_LOCK_WAIT" install -y --no-install-recommends "${missing[@]}")
  local as=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      as=(sudo)
    else
      echo "Missing packages. Install them with:" >&2
      echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  apt_update "${as[@]}" && "${as[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}"
}

# apt_update [sudo]: apt-get update, waiting for the lock of the package
# lists as install waits for dpkg's: apt-get update has no such wait of
# its own (DPkg::Lock::Timeout is dpkg's lock only).
apt_update() {
  local deadline=$((SECONDS + APT_LOCK_WAIT)) out rc told=""
  while :; do
    rc=0
    out="$("$@" apt-get -qq update 2>&1)" || rc=$?
    [ "$rc" -ne 0 ] && [ "$SECONDS" -lt "$deadline" ] && grep -q 'Could not get lock' <<<"$out" || break
    [ -n "$told" ] || { echo "Waiting for another apt: $(grep -m1 'Could not get lock' <<<"$out")"; told=1; }
    sleep 2
  done
  [ -z "$out" ] || printf '%s\n' "$out" >&2
  return "$rc"
}

# ensure_packaged PACKAGE[>=VERSION]...: those of the packages the Debian
# has (at VERSION or later, where given), installed where missing; the rest
# are passed over. ensure_packages first.
ensure_packaged() {
  local wanted=() p
  declare -A least=()
  for p in "$@"; do
    [ "${p#*>=}" = "$p" ] || least[${p%%>=*}]=${p#*>=}
    p=${p%%>=*}
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || wanted+=("$p")
  done
  [ ${#wanted[@]} -eq 0 ] && return 0
  # Package lists are needed to know; a new root has none.
  if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null && [ "$(id -u)" -eq 0 ]; then
    apt_update
  fi
  local packaged=()
  local candidate
  for p in "${wanted[@]}"; do
    # Read whole: grep -q would end the pipe early, which pipefail counts.
    candidate="$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: //p')"
    [ -n "$candidate" ] && [ "$candidate" != "(none)" ] || continue
    [ -z "${least[$p]:-}" ] || dpkg --compare-versions "$candidate" ge "${least[$p]}" || continue
    packaged+=("$p")
  done
  [ ${#packaged[@]} -eq 0 ] || ensure_packages "${packaged[@]}"
}

# configure DIR [cmake options...]
configure() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# build DIR [cmake options...]: configures and builds every target.
build() {
  configure "$@"
  cmake --build "$1" --parallel "$(nproc)"
}
