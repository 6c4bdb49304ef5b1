#!/usr/bin/env python3
"""Small X11 chores for tests that run without a window manager.

  x11.py close WINDOW   asks the window to close, as a window manager's close
                        button does (WM_DELETE_WINDOW)
  x11.py keys TEXT      binds every character of TEXT to a spare key code, so
                        that xdotool types it without remapping keys on the
                        fly (which races with the program reading the keys)
  x11.py cursor         prints the cursor the X server shows now, as
                        "WxH+XHOT+YHOT:DIGEST" of its image (XFixes)
  x11.py sync WINDOW    waits for the program that owns WINDOW to have
                        handled every event sent to it before: it answers two
                        pings (_NET_WM_PING) in turn, the second only once
                        the first one's pass of its event loop is over
  x11.py busy X Y WINDOW
                        clicks at the screen point X, Y, waits for the
                        program that owns WINDOW to have handled the click
                        (as sync does), and prints the cursor the X server
                        showed before the click and the one it shows then,
                        each with its name where it has one. One process
                        from the click to the reading: the click's action
                        may be bounded in time (a wait for a lock).

Each wait has a deadline (waiting.py) and fails naming what it waited for.
The cursor commands need python3-xlib (Debian's /usr/bin/python3).
"""
import ctypes
import select
import sys

from waiting import REACT, fail, wait_for

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def close(display, window):
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
        fail("XSendEvent failed")


def sync(display, window):
    """Two pings in turn. The program answers a ping as it reads it, and
    hands the input read with it to its widgets in a later pass of its event
    loop; the second answer comes after that pass."""
    protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ping = x11.XInternAtom(display, b"_NET_WM_PING", 0)
    root = x11.XDefaultRootWindow(display)
    # The answer is sent to the root window, to whoever listens there for
    # StructureNotify (Qt 6) or SubstructureNotify (Qt 5).
    x11.XSelectInput(display, root, (1 << 17) | (1 << 19))
    for token in (1, 2):
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = protocols
        event.xclient.format = 32
        event.xclient.data[0] = ping
        event.xclient.data[1] = token  # stands in for the time stamp
        event.xclient.data[2] = window
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            fail("XSendEvent failed")
        x11.XFlush(display)

        def answered():
            # Blocks for a tenth of a second at most until something comes.
            select.select([x11.XConnectionNumber(display)], [], [], 0.1)
            while x11.XPending(display):
                got = XEvent()
                x11.XNextEvent(display, ctypes.byref(got))
                c = got.xclient
                if (c.type == 33 and c.message_type == protocols and c.data[0] == ping
                        and c.data[1] == token and c.data[2] == window):
                    return True
            return False
        wait_for("the program to answer ping %d at window 0x%x" % (token, window), answered, REACT,
                 pause=0)


def keysym(ch):
    code = ord(ch)
    return code if code < 0x100 else 0x01000000 | code


def bind_keys(display, text):
    wanted = []
    for ch in dict.fromkeys(text):
        sym = keysym(ch)
        if not x11.XKeysymToKeycode(display, sym):
            wanted.append(sym)
    if not wanted:
        return
    low, high = ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    count = high.value - low.value + 1
    per = ctypes.c_int()
    table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
    spare = [low.value + i for i in range(count)
             if all(table[i * per.value + j] == 0 for j in range(per.value))]
    x11.XFree(table)
    if len(spare) < len(wanted):
        sys.exit("not enough spare key codes")
    for code, sym in zip(spare, wanted):
        syms = (ctypes.c_ulong * 2)(sym, sym)  # the same with and without Shift
        x11.XChangeKeyboardMapping(display, code, 2, syms, 1)


def cursor_image(xdisplay):
    """The cursor the server shows now, as a fingerprint of its image."""
    from Xlib.ext import xfixes  # noqa: F401 (registers the extension)
    import hashlib
    image = xdisplay.xfixes_get_cursor_image(xdisplay.screen().root)
    digest = hashlib.sha1(repr(list(image.cursor_image)).encode()).hexdigest()[:12]
    return "%dx%d+%d+%d:%s" % (image.width, image.height, image.xhot, image.yhot, digest)


def cursor_name(xdisplay):
    """The name the cursor shown now was given (XFixes 2), or "-"."""
    from Xlib.protocol import rq

    class GetCursorImageAndName(rq.ReplyRequest):
        # Only the fixed part of the reply is read; image and name follow.
        _request = rq.Struct(rq.Card8("opcode"), rq.Opcode(25), rq.RequestLength())
        _reply = rq.Struct(rq.ReplyCode(), rq.Pad(1), rq.Card16("sequence_number"),
                           rq.ReplyLength(), rq.Int16("x"), rq.Int16("y"),
                           rq.Card16("width"), rq.Card16("height"), rq.Card16("xhot"),
                           rq.Card16("yhot"), rq.Card32("cursor_serial"),
                           rq.Card32("cursor_atom"), rq.Card16("nbytes"), rq.Pad(2))

    reply = GetCursorImageAndName(display=xdisplay.display,
                                  opcode=xdisplay.display.get_extension_major("XFIXES"))
    return xdisplay.get_atom_name(reply.cursor_atom) if reply.cursor_atom else "-"


def described(xdisplay, image):
    return "%s (%s)" % (image, cursor_name(xdisplay))


def open_xlib():
    from Xlib import display as xlib_display
    xdisplay = xlib_display.Display()
    if not xdisplay.has_extension("XFIXES"):
        sys.exit("the X server has no XFIXES")
    xdisplay.xfixes_query_version()
    return xdisplay


def show_cursor():
    xdisplay = open_xlib()
    print(cursor_image(xdisplay))


def busy(x, y, window):
    from Xlib import X
    from Xlib.ext import xtest
    xdisplay = open_xlib()
    root = xdisplay.screen().root
    root.warp_pointer(x, y)
    xdisplay.sync()
    before = described(xdisplay, cursor_image(xdisplay))
    xtest.fake_input(xdisplay, X.ButtonPress, 1)
    xtest.fake_input(xdisplay, X.ButtonRelease, 1)
    # Once the server has taken the click, the pings come after it.
    xdisplay.sync()
    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open display")
    sync(display, window)
    x11.XCloseDisplay(display)
    # The program changes its cursor before it answers the second ping, on
    # the same connection: the server has the change by now.
    print("before %s\nduring %s" % (before, described(xdisplay, cursor_image(xdisplay))))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "cursor":
        show_cursor()
        return
    if len(sys.argv) > 4 and sys.argv[1] == "busy":
        busy(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4], 0))
        return
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open display")
    if sys.argv[1] == "close":
        close(display, int(sys.argv[2], 0))
    elif sys.argv[1] == "sync":
        sync(display, int(sys.argv[2], 0))
    elif sys.argv[1] == "keys":
        bind_keys(display, sys.argv[2])
    else:
        sys.exit(__doc__)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
