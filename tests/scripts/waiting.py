"""Waiting with a deadline, for the helpers that read the program.

Each wait fails at once when its deadline passes, naming what it waited for
and what it saw last, so that a slow or stuck step shows as itself and not
as the test's overall time limit. The limits are those of wait.sh.
"""
import sys
import time

# Seconds, generous for a busy machine: a program coming up, a box coming up
# or going, anything else the program does in answer to a click or a key.
START = 30
BOX = 20
REACT = 20


def fail(message):
    sys.exit("FAIL: " + message)


class Pending(Exception):
    """Raised by a probe: not yet, with what it saw instead."""


def wait_for(what, probe, limit, retry_on=(), pause=0.1):
    """Calls probe every pause seconds until it returns something other
    than None or False, and returns that (not its truth: an AT-SPI object
    with no children is false). A probe raising Pending, or one of retry_on
    (an object that went away while being read), is tried again. Fails
    naming what once limit seconds have passed."""
    end = time.monotonic() + limit
    while True:
        seen = ""
        try:
            result = probe()
            if result is not None and result is not False:
                return result
        except Pending as pending:
            seen = str(pending)
        except retry_on as error:
            seen = "%s: %s" % (type(error).__name__, error)
        if time.monotonic() >= end:
            fail("waited %g s for %s%s" % (limit, what, "; " + seen if seen else ""))
        time.sleep(pause)
