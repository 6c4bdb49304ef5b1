#!/usr/bin/python3
"""Runs Orca (its arguments passed on) under a process name of its own.

Every Orca finds the others of its user by the process name "orca" (pgrep
-x): one refuses to start beside another, and one started with --replace
kills them. The tests' Orca is named "orca-zodiac" instead, so that the
user's own screen reader neither finds it nor is found by it; run in a PID
namespace of its own (e2e_orca.sh), it does not see the user's either.
"""
import ctypes
import runpy
import sys
import types

PR_SET_NAME = 15


def own_name(_name):
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_NAME, b"orca-zodiac", 0, 0, 0)


# Orca names itself with setproctitle where it can; this one names it ours.
sys.modules["setproctitle"] = types.SimpleNamespace(setproctitle=own_name)
sys.argv = ["/usr/bin/orca"] + sys.argv[1:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
