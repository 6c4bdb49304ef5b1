# Shared by the scripts that drive the real window under X.
# shellcheck shell=bash

# await_window [STOP]: waits up to 10 s for the main window "Проект" and sets
# wid and the client area's origin wx, wy. Returns 1 as soon as the command
# STOP, when given, prints something (a box that came up instead), leaving
# wid empty; calls fail when neither shows.
await_window() {
  wid=""
  for _ in $(seq 100); do
    [ -n "${1:-}" ] && [ -n "$($1)" ] && return 1
    wid="$(xdotool search --onlyvisible --name '^Проект$' 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "the window did not appear"
  sleep 0.5
  read -r wx wy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
}
