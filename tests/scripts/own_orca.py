#!/usr/bin/python3
"""Runs Orca (its arguments passed on) under a process name of its own.

Every Orca finds the others of its user by the process name "orca" (pgrep
-x): one refuses to start beside another, and one started with --replace
kills them. The tests' Orca is named "orca-zodiac" instead, so that the
user's own screen reader neither finds it nor is found by it; run in a PID
namespace of its own (e2e_orca.sh), it does not see the user's either.

It speaks to no speech server and plays no sound, whatever voices the
machine has: the libraries through which Orca reaches them cannot be
imported here. Speech Dispatcher's client (speechd) would start the server
itself, and its voice module, with no sound device, may never answer;
Spiel is the other speech system Orca 48 tries, GStreamer plays Orca's
sounds. With no speech server Orca still writes each phrase it would speak
to its debug log ("SPEECH OUTPUT:"), which is what the tests read.
"""
import ctypes
import runpy
import sys
import types

PR_SET_NAME = 15


def own_name(_name):
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_NAME, b"orca-zodiac", 0, 0, 0)


# None in sys.modules makes an import fail as if the module were not there,
# which Orca takes as "not available".
for module in ("speechd", "gi.repository.Spiel", "gi.repository.Gst"):
    sys.modules[module] = None

# Orca names itself with setproctitle where it can; this one names it ours.
sys.modules["setproctitle"] = types.SimpleNamespace(setproctitle=own_name)
sys.argv = ["/usr/bin/orca"] + sys.argv[1:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
