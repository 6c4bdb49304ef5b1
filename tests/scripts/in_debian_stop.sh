#!/usr/bin/env bash
# scripts/in-debian stopped while it makes the root: SIGTERM and SIGINT end
# it with a word of what it kept, SIGKILL ends it too, and after each nothing
# it started runs and nothing is mounted. mmdebstrap is stood in for by one
# that hangs, as one waiting on the network does, ignoring both signals,
# with a child and a mount of its own; nothing is fetched. The next run
# tells that it removes the root kept before.
#   in_debian_stop.sh PATH/TO/scripts/in-debian
# Needs root and mmdebstrap and git installed (in-debian would install them
# otherwise); skipped (77) where they are not.
set -euo pipefail
in_debian=$1
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wait.sh"
fail() { echo "FAIL: $*"; [ ! -f "${log:-}" ] || sed 's/^/  log: /' "$log"; exit 1; }

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root"; exit 77; }
for p in mmdebstrap git; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
    || { echo "SKIP: $p is not installed"; exit 77; }
done
unshare --mount --pid --fork --kill-child true 2>/dev/null || { echo "SKIP: no namespaces here"; exit 77; }

work="$(mktemp -d)"
pid=""
cleanup() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
mkdir "$work/bin"
cat >"$work/bin/mmdebstrap" <<'EOF'
#!/bin/bash
trap '' TERM INT
for a; do case "$a" in */root) root=$a ;; esac; done
mkdir -p "$root/mnt"
mount -t tmpfs stand-in "$root/mnt"
(exec -a "$FAKE_MARK-child" sleep 3000) &
touch "$FAKE_MARK-ready"
wait
EOF
chmod +x "$work/bin/mmdebstrap"

# ours: a process whose command line names the work folder runs (the
# stand-in's child is named so, in-debian's own name the roots in it); it
# sets seen for wait_until.
# shellcheck disable=SC2034
ours() {
  local f args
  for f in /proc/[0-9]*/cmdline; do
    [ "$f" != "/proc/$$/cmdline" ] || continue
    mapfile -d '' args 2>/dev/null <"$f" || continue
    [[ "${args[*]:-}" != *"$work"* ]] || { seen="$f: ${args[*]}"; return 0; }
  done
  return 1
}
mounted() { findmnt -rn -o TARGET | grep -qF "$work"; }
no_mount() { ! mounted || fail "$1: the host sees a mount under $work: $(findmnt -rn -o TARGET | grep -F "$work")"; }
none_of_ours() { ! ours; }

# stop SIGNAL EXIT MESSAGE: a run stopped by SIGNAL while mmdebstrap works
# ends with EXIT, its log naming MESSAGE (none for SIGKILL), and leaves
# nothing running or mounted.
n=0
stop() {
  local sig=$1 want_rc=$2 want=$3
  n=$((n + 1))
  log="$work/run$n.log"
  rm -f "$work/mark-ready"
  # As from a terminal: a background job of a script would ignore SIGINT.
  env --default-signal=INT PATH="$work/bin:$PATH" FAKE_MARK="$work/mark" \
    ZODIAC_DEBIAN_ROOTS="$work" ZODIAC_DEBIAN_MIRROR=http://mirror.invalid/debian \
    "$in_debian" 13 true >"$log" 2>&1 &
  pid=$!
  wait_until "$START_LIMIT" "the stand-in mmdebstrap to start (SIG$sig run)" test -e "$work/mark-ready"
  no_mount "SIG$sig run, while mmdebstrap works"
  kill -"$sig" "$pid"
  wait_until "$REACT_LIMIT" "in-debian to end on SIG$sig" gone "$pid"
  local rc=0
  # (Without bash's word on a job it saw killed.)
  { wait "$pid"; } 2>/dev/null || rc=$?
  pid=""
  [ "$rc" -eq "$want_rc" ] || fail "SIG$sig: in-debian exited $rc, not $want_rc"
  wait_until "$REACT_LIMIT" "every process of the SIG$sig run to end" none_of_ours
  no_mount "after SIG$sig"
  [ -z "$want" ] || grep -qF -- "$want" "$log" || fail "SIG$sig: the log does not say \"$want\""
}

stop TERM 143 "stopped by SIGTERM while making the root with mmdebstrap"
grep -qF "kept: $work/build-debian-13 (mmdebstrap.log, root)" "$log" || fail "SIGTERM: what was kept is not told"
stop INT 130 "stopped by SIGINT while making the root with mmdebstrap"
grep -qE "^== removing what a run of .* kept in $work/build-debian-13: mmdebstrap.log root$" "$log" \
  || fail "the run after a kept root does not say that it removes it"
stop KILL 137 ""
echo "in-debian stopped by SIGTERM, SIGINT and SIGKILL, nothing left"
