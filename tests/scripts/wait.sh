# Waiting with a deadline, for the scripts that drive the real program. Each
# wait fails at once when its deadline passes, naming what it waited for, so
# that a slow or stuck step shows as itself and not as the test's overall
# time limit (CTest's TIMEOUT, the last guard only).
# shellcheck shell=bash
# shellcheck disable=SC2034  # the limits are for the scripts that source this
# The scripts define fail MESSAGE, which the helpers here call.

# Seconds, generous for a busy machine: a program (or the X server, a window
# manager, a compositor) coming up; a box coming up or going; anything else
# the program does in answer to a click or a key, ending included. The same
# as waiting.py's.
START_LIMIT=30
BOX_LIMIT=20
REACT_LIMIT=20
# A helper that waits by itself (atspi.py, x11.py, wayland.py) is given the
# most its own waits add up to, a program start and two more, and some to
# start up; past that it is taken as stuck, in a call that does not come back.
HELPER_LIMIT=$((START_LIMIT + 2 * BOX_LIMIT + 10))

# A test run writes nothing into the source tree.
export PYTHONDONTWRITEBYTECODE=1

# now_us: the time in microseconds, for deadlines.
now_us() { local t=${EPOCHREALTIME/[.,]/}; echo $((10#$t)); }

# wait_until SECONDS WHAT COMMAND...: runs COMMAND every tenth of a second
# until it succeeds; fails naming WHAT once SECONDS have passed, and what
# COMMAND saw last when it set seen. COMMAND may call fail itself, for what
# will not come (the program has ended).
wait_until() {
  local limit=$1 what=$2 end
  shift 2
  seen=""
  end=$(( $(now_us) + limit * 1000000 ))
  until "$@"; do
    [ "$(now_us)" -lt "$end" ] || fail "waited $limit s for $what${seen:+; $seen}"
    sleep 0.1
  done
}

# within [-q] SECONDS WHAT COMMAND...: runs COMMAND, which waits by itself or
# should take no time, and fails naming WHAT when it has not ended after
# SECONDS. Otherwise returns COMMAND's status. -q drops what COMMAND says on
# its standard error.
within() {
  local quiet="" limit what rc=0 name
  if [ "$1" = -q ]; then quiet=1; shift; fi
  limit=$1 what=$2
  shift 2
  if [ -n "$quiet" ]; then
    timeout -k 5 "$limit" "$@" 2>/dev/null || rc=$?
  else
    timeout -k 5 "$limit" "$@" || rc=$?
  fi
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    # The program, and for an interpreter the script too.
    name="${1##*/}"
    case "$name" in python*) name="$name ${2##*/}" ;; esac
    stuck "$what: $name did not end within $limit s"
  fi
  return "$rc"
}

# stuck MESSAGE: fails with MESSAGE, for a call that did not end. In a
# command substitution or a pipeline, exit would end only the subshell, and
# what it prints is the script's to read: there the message goes to the
# standard error, and the script itself is ended (its EXIT trap, the
# cleanup, runs).
stuck() {
  if [ "$BASH_SUBSHELL" -gt 0 ]; then
    (fail "$1") >&2
    kill -TERM "$$"
    exit 1
  fi
  fail "$1"
}

# gone PID: the process has ended (or was never ours).
gone() { ! kill -0 "$1" 2>/dev/null; }

# ended_within SECONDS PID: waits for the process PID to end; false when it
# has not within SECONDS.
ended_within() {
  local end=$(( $(now_us) + $1 * 1000000 ))
  until gone "$2"; do
    [ "$(now_us)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# end_process PID WHAT: ends the process PID, a child of this shell that
# ends on SIGTERM (a server, a window manager), and reaps it. Where it has
# not ended within REACT_LIMIT, it is killed, and said so; false, saying
# so, when even that does not end it within REACT_LIMIT. Calls no fail:
# it serves cleanups and the wrapper around a test too.
end_process() {
  kill -TERM "$1" 2>/dev/null || true
  if ! ended_within "$REACT_LIMIT" "$1"; then
    echo "$2 did not end within $REACT_LIMIT s of SIGTERM: killed" >&2
    kill -KILL "$1" 2>/dev/null || true
    if ! ended_within "$REACT_LIMIT" "$1"; then
      echo "FAIL: waited $REACT_LIMIT s for $2 to end after SIGKILL" >&2
      return 1
    fi
  fi
  wait "$1" 2>/dev/null || true
}
