#!/usr/bin/python3
"""The program's window as a screen reader reads it, over AT-SPI.

  atspi.py window ROW          waits for the grid's first data row to read
                               ROW, the six texts separated by "|"; then checks
                               every control of the window: its role and name,
                               in the order of the tree; the year field's
                               description; the grid's column headers
  atspi.py box TITLE TEXT      waits for a box named TITLE whose text is TEXT
  atspi.py row [ROW]           prints the grid's first data row, the six texts
                               separated by "|"; with ROW, waits for it to read
                               ROW first
  atspi.py places              prints each control's role, name and place in
                               the window: "role|name|x y width height",
                               the role named as in ROLE_NAMES
                               ("push-button")
  atspi.py inview NAME...      waits for each push button NAME to lie wholly
                               in the part of the window its scroll bars leave

Each wait has a deadline (waiting.py) and fails naming what it waited for.
Needs Debian's python3-pyatspi, an AT-SPI bus on the session bus, and the
program started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""
import sys

import pyatspi
from gi.repository import GLib

import controls
from waiting import BOX, REACT, START, Pending, fail, wait_for

APP = "zodiac"

HEADERS = ["Фамилия", "Имя", "Знак зодиака", "Год", "Месяц", "Число"]


# The names the tests print and read roles by, one per role value: the name
# AT-SPI itself gives a role changes between versions ("push button" became
# "button" in AT-SPI 2.56, in its value's nick too), the value does not.
ROLE_NAMES = {
    pyatspi.ROLE_FRAME: "frame", pyatspi.ROLE_LABEL: "label", pyatspi.ROLE_TEXT: "text",
    pyatspi.ROLE_SPIN_BUTTON: "spin-button", pyatspi.ROLE_PUSH_BUTTON: "push-button",
    pyatspi.ROLE_SEPARATOR: "separator", pyatspi.ROLE_PANEL: "panel",
    pyatspi.ROLE_COMBO_BOX: "combo-box", pyatspi.ROLE_TABLE: "table",
    pyatspi.ROLE_SCROLL_BAR: "scroll-bar", pyatspi.ROLE_TABLE_CELL: "table-cell",
    pyatspi.ROLE_TABLE_COLUMN_HEADER: "table-column-header", pyatspi.ROLE_ALERT: "alert",
    pyatspi.ROLE_DIALOG: "dialog",
}


# Every control of the window in the order of the tree (the controls'
# table): the form name, the role's value and the name a screen reader says
# for it, which for a field is its label (the labelled-by relation), and
# what it is told beside the name. The list's entries and the grid's cells
# are checked apart.
ROLES = {name: value for value, name in ROLE_NAMES.items()}
CONTROLS = [(c["name"], ROLES[c["role"]], c["accessible name"], c["description"]) for c in controls.CONTROLS]


def role(node):
    """The role's name in ROLE_NAMES ("push-button"), else AT-SPI's own."""
    value = node.getRole()
    return ROLE_NAMES.get(value, value.value_nick)


# What AT-SPI raises for an object that went away, or a program that did
# not answer in time, while being read: a wait reads it again.
GONE = (GLib.GError,)


def find_application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APP:
            return app
    return None


def application():
    return wait_for("%s on the accessibility bus" % APP, find_application, START, GONE)


def top_levels(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def boxes(app):
    return [w for w in top_levels(app)
            if w is not None and w.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)]


def controls_in(node, found):
    """The tree under node in depth-first order; a list's entries and a
    table's cells are parts of their control, not controls."""
    found.append(node)
    if node.getRole() in (pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TABLE):
        return found
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            controls_in(child, found)
    return found


def spoken(node):
    """The control's label where a label labels it, else its name. (A group
    box labels everything in it too; that is the group, not the name.)"""
    labels = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
            labels += [t.name for t in targets if t.getRole() == pyatspi.ROLE_LABEL]
    return " ".join(labels) if labels else node.name


def check_window(window):
    nodes = controls_in(window, [])
    seen = [(n.getRole(), spoken(n)) for n in nodes]
    wanted = [(role, name) for _, role, name, _ in CONTROLS]
    if seen != wanted:
        for (form, want, name, _), got in zip(CONTROLS, seen + [None] * len(CONTROLS)):
            mark = "  " if got == (want, name) else "!!"
            print("%s %-12s want %s %r, read %s" % (
                mark, form, ROLE_NAMES[want], name, got and (ROLE_NAMES.get(got[0], got[0]), got[1])))
        for got in seen[len(CONTROLS):]:
            print("!! extra %s %r" % (ROLE_NAMES.get(got[0], got[0]), got[1]))
        fail("the window's controls differ from the table")
    for node, (form, _, _, description) in zip(nodes, CONTROLS):
        if not node.name:
            fail("%s has no name of its own" % form)
        if node.description != description:
            fail("%s's description is %r, not %r" % (form, node.description, description))

    grid = next(n for n in nodes if n.getRole() == pyatspi.ROLE_TABLE).queryTable()
    headers = [grid.getColumnHeader(c) for c in range(grid.nColumns)]
    if [h.name for h in headers] != HEADERS:
        fail("grid headers %r" % [h.name for h in headers])
    if {h.getRole() for h in headers} != {pyatspi.ROLE_TABLE_COLUMN_HEADER}:
        fail("grid headers are %r" % {role(h) for h in headers})
    first = [grid.getAccessibleAt(0, c) for c in range(grid.nColumns)]
    print("grid: %d x %d, headers %s; row 1: %s" % (
        grid.nRows, grid.nColumns, ", ".join(h.name for h in headers),
        ", ".join("%s %r" % (role(cell), cell.name) for cell in first)))


def check_box(app, title, text):
    """Waits for the box; one that says something else is waited on too, as
    it may still be filling in, and told when the deadline passes."""
    def shown():
        found = boxes(app)
        if not found:
            raise Pending("no box is open")
        box = found[0]
        texts = [n.name for n in controls_in(box, []) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
        if box.name != title or texts != [text]:
            raise Pending("the open %s is named %r and says %r" % (role(box), box.name, texts))
        print("box: %s %r, text %r" % (role(box), box.name, texts))
        return box
    return wait_for("a box named %r saying %r" % (title, text), shown, BOX, GONE)


def the_window():
    """The window, waited for as part of the program's start: one deadline
    for the program to come on the bus and to show its window there."""
    def found():
        app = find_application()
        if app is None:
            raise Pending("%s is not on the accessibility bus" % APP)
        windows = [w for w in top_levels(app) if w is not None and w.name == "Проект"]
        if len(windows) > 1:
            fail("expected one window named Проект, found %d" % len(windows))
        if not windows:
            raise Pending("%s has no window named Проект" % APP)
        return windows[0]
    return wait_for("the window Проект on the accessibility bus", found, START, GONE)


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def first_row(window):
    nodes = controls_in(window, [])
    grid = next(n for n in nodes if n.getRole() == pyatspi.ROLE_TABLE).queryTable()
    return "|".join(grid.getAccessibleAt(0, c).name for c in range(grid.nColumns))


def wait_row(window, row):
    def reads():
        got = first_row(window)
        if got != row:
            raise Pending("it reads %r" % got)
        return got
    return wait_for("row 1 of the grid to read %r" % row, reads, REACT, GONE)


def places(window):
    wx, wy, _, _ = extents(window)
    for node in controls_in(window, [])[1:]:
        x, y, w, h = extents(node)
        print("%s|%s|%d %d %d %d" % (role(node), spoken(node), x - wx, y - wy, w, h))


def in_view(window, name):
    """The button inside the window and clear of the window's own scroll
    bars (the grid's are inside the table, whose cells are not walked)."""
    nodes = controls_in(window, [])
    wx, wy, ww, wh = extents(window)
    bars = [extents(n) for n in nodes if n.getRole() == pyatspi.ROLE_SCROLL_BAR]
    buttons = [n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name]
    if len(buttons) != 1:
        fail("expected one button %r, found %d" % (name, len(buttons)))
    x, y, w, h = extents(buttons[0])
    where = "%s at %d,%d %dx%d in the window %d,%d %dx%d; scroll bars %s" % (
        name, x, y, w, h, wx, wy, ww, wh, bars)
    if not (wx <= x and wy <= y and x + w <= wx + ww and y + h <= wy + wh):
        raise Pending("it is not wholly in the window: " + where)
    for bx, by, bw, bh in bars:
        if x < bx + bw and bx < x + w and y < by + bh and by < y + h:
            raise Pending("it lies under a scroll bar: " + where)
    return where


def check_in_view(window, names):
    for name in names:
        print(wait_for("%s to be in view" % name, lambda: in_view(window, name), REACT, GONE))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "window":
        window = the_window()
        wait_row(window, sys.argv[2])
        check_window(window)
    elif len(sys.argv) == 2 and sys.argv[1] == "row":
        print(first_row(the_window()))
    elif len(sys.argv) == 3 and sys.argv[1] == "row":
        print(wait_row(the_window(), sys.argv[2]))
    elif len(sys.argv) == 2 and sys.argv[1] == "places":
        places(the_window())
    elif len(sys.argv) > 2 and sys.argv[1] == "inview":
        check_in_view(the_window(), sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "box":
        check_box(application(), sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
