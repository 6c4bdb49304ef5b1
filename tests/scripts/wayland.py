#!/usr/bin/python3
"""The window driven over AT-SPI alone, where no xdotool reaches it (Wayland).

  wayland.py press BUTTON LABEL TEXT   presses the button named BUTTON through
                                       its action, waits for the field that
                                       LABEL labels to read TEXT, and prints
                                       the window's size as "WxH"
  wayland.py box BUTTON TITLE TEXT     presses the button named BUTTON, checks
                                       that a box named TITLE says TEXT, and
                                       closes it with its "OK"

Each wait has a deadline (waiting.py) and fails naming what it waited for.
Needs what atspi.py needs.
"""
import sys

import pyatspi

from atspi import GONE, application, boxes, check_box, controls_in, spoken, the_window
from waiting import BOX, REACT, Pending, fail, wait_for


def do_press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("%r offers the actions %r, no Press" % (node.name, names))
    action.doAction(names.index("Press"))


def the_button(node, button):
    buttons = [n for n in controls_in(node, []) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == button]
    if len(buttons) != 1:
        fail("found %d buttons %r" % (len(buttons), button))
    return buttons[0]


def press(button, label, text):
    frame = the_window()
    nodes = controls_in(frame, [])
    fields = [n for n in nodes if n.getRole() == pyatspi.ROLE_TEXT and spoken(n) == label]
    if len(fields) != 1:
        fail("found %d fields %r" % (len(fields), label))
    do_press(the_button(frame, button))
    field = fields[0].queryText()

    def reads():
        got = field.getText(0, -1)
        if got != text:
            raise Pending("it reads %r" % got)
        return got
    got = wait_for("the field %r to read %r after %r" % (label, text, button), reads, REACT, GONE)
    print("%s: %s reads %r" % (button, label, got))
    size = frame.queryComponent().getSize()
    print("%dx%d" % (size[0], size[1]))


def box(button, title, text):
    window = the_window()
    app = application()
    do_press(the_button(window, button))
    do_press(the_button(check_box(app, title, text), "OK"))
    wait_for("the box to close after its OK", lambda: not boxes(app), BOX, GONE)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "press":
        press(*sys.argv[2:])
    elif len(sys.argv) == 5 and sys.argv[1] == "box":
        box(*sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
