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
  atspi.py review              prints the window's lines as a screen reader's
                               flat review puts them together (review), one
                               a line, its pieces separated by " | "; checks
                               each group title on a line above its box's
                               controls, each labelled control after its
                               label on the label's line
  atspi.py grid [scrolled]     checks each column header over its column,
                               each header and cell showing just where it
                               lies over the grid, each row's header named
                               by its number, not showing, at its row's left
                               edge; with scrolled, waits for the first
                               column to be scrolled out of view first

Each wait has a deadline (waiting.py) and fails naming what it waited for.
Needs Debian's python3-pyatspi, an AT-SPI bus on the session bus, and the
program started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""
import re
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


# Flat review (Orca's, 43 to 48) reads the window line by line: the objects
# showing on the screen, each a piece of text at its place, put in lines by
# their heights. review() does as Orca's flat_review.py and
# script_utilities.py do, for the kinds of object this window has: what
# goes wrong there (a title missing, a control on the line above its label)
# shows here the same.

def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def meets(a, b):
    """The two rectangles (x, y, width, height) share some area."""
    return max(a[0], b[0]) < min(a[0] + a[2], b[0] + b[2]) and max(a[1], b[1]) < min(a[1] + a[3], b[1] + b[3])


def on_screen(node, bounds):
    if not showing(node):
        return False
    try:
        box = extents(node)
    except NotImplementedError:
        return False
    if box[0] > 10000 or box[1] > 10000 or (box[0] < 0 and box[1] < 0):
        return False
    if not (box[2] or box[3]):
        return node.childCount > 0
    return bounds is None or meets(box, bounds)


def text_of(node):
    """The object's text where it has one with a word in it, else None."""
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    whole = text.getText(0, -1)
    return text if re.search(r"\w", whole) else None


def on_screen_objects(node, bounds=None, within=()):
    """What flat review takes as the pieces of node, each with the names of
    the panels it lies in: a list, a button or a table's visible cells as
    wholes; an object with text and what is in it; a container with nothing
    in it to show, only when it is named."""
    if not on_screen(node, bounds):
        return []
    kind = node.getRole()
    if kind in (pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON):
        return [(node, within)]
    box = extents(node)
    interfaces = pyatspi.listInterfaces(node)
    if "Table" in interfaces and "Selection" in interfaces:
        table = node.queryTable()
        cells = []
        for c in range(table.nColumns):
            header = table.getColumnHeader(c)
            if header is not None:
                cells.append((header, within))
            cells += [(table.getAccessibleAt(r, c), within) for r in range(table.nRows)
                      if on_screen(table.getAccessibleAt(r, c), None)]
        if cells:
            return cells
    found = [(node, within)] if text_of(node) is not None else []
    inside = within + (node.name,) if kind == pyatspi.ROLE_PANEL else within
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found += on_screen_objects(child, box, inside)
    if found:
        return found
    if kind == pyatspi.ROLE_LABEL and not node.name:
        return []
    containers = (pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_VIEWPORT)
    if kind in containers and not (node.name or node.description):
        return []
    return [(node, within)]


class Piece:
    """A piece of text of a line, where it is in the window, and the object
    it is of, with the names of the panels that object lies in."""
    def __init__(self, text, box, node, within):
        self.text, (self.x, self.y, self.width, self.height) = text, box
        self.node, self.within = node, within

    def __str__(self):
        return "%s@%d,%d %dx%d" % (self.text, self.x, self.y, self.width, self.height)


def zones(node, bounds):
    """The pieces of text of one object, each with its rectangle: its text
    line by line where it has text, else its name."""
    text = text_of(node)
    if text is None:
        if node.name and node.getRole() != pyatspi.ROLE_TABLE_ROW:
            return [(node.name, extents(node))]
        return []
    whole = text.getText(0, -1)
    if "EditableText" in pyatspi.listInterfaces(node) and node.getState().contains(pyatspi.STATE_SINGLE_LINE):
        return [(whole, extents(node))]
    found = []
    offset = 0
    while offset < text.characterCount:
        line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if line:
            box = tuple(text.getRangeExtents(start, end, pyatspi.DESKTOP_COORDS))
            if meets(box, bounds):
                found.append((line, box))
        offset = max(end, offset + 1)
    return found


def same_line(a, b):
    """As flat review joins two pieces into a line: they overlap in height,
    their middles no more than 5 pixels apart."""
    if max(a.y, b.y) >= min(a.y + a.height, b.y + b.height):
        return False
    return abs((a.y + a.height / 2) - (b.y + b.height / 2)) <= 5


def review(window):
    """The window's lines, top to bottom, each its pieces from left to
    right, placed in the window."""
    bounds = extents(window)
    pieces = []
    for node, within in on_screen_objects(window, bounds):
        for text, (x, y, w, h) in zones(node, bounds):
            pieces.append(Piece(text, (x - bounds[0], y - bounds[1], w, h), node, within))
    # Sorted by their tops, each piece goes on the line of the one before
    # it or starts the next.
    lines = []
    for piece in sorted(pieces, key=lambda p: p.y):
        if lines and same_line(piece, lines[-1][-1]):
            lines[-1].append(piece)
        else:
            lines.append([piece])
    return [sorted(line, key=lambda p: p.x) for line in lines]


def labels_of(node):
    return [t for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for t in (relation.getTarget(i) for i in range(relation.getNTargets()))
            if t.getRole() == pyatspi.ROLE_LABEL]


def check_review(window):
    """Prints the lines and checks them against the window as drawn: each
    group box's title on a line above everything in its box, and each
    labelled control on its label's line, after it."""
    lines = review(window)
    for line in lines:
        print(" | ".join(str(p) for p in line))
    line_of = {}
    for i, line in enumerate(lines):
        for piece in line:
            line_of[id(piece)] = i
    pieces = [p for line in lines for p in line]
    faults = []
    for title in [c["caption"] for c in controls.CONTROLS if c["kind"] == "QGroupBox"]:
        heads = [p for p in pieces if p.text == title and p.node.getRole() == pyatspi.ROLE_PANEL]
        if len(heads) != 1:
            faults.append("the group title %r is on no line" % title)
            continue
        under = [p for p in pieces if title in p.within and line_of[id(p)] <= line_of[id(heads[0])]]
        faults += ["%s, in the group %r, is on its title's line or above it" % (p, title) for p in under]
    for piece in pieces:
        # A list whose sign is no text of it (none chosen, or told as an
        # attribute, from Qt 6.8) is placed by its whole box, which flat
        # review puts on the line above its label, the spin arrows' upper
        # halves between: noted, not checked.
        if piece.node.getRole() == pyatspi.ROLE_COMBO_BOX and text_of(piece.node) is None:
            print("note: %s is read by its name, placed by its whole box" % piece)
            continue
        for label in labels_of(piece.node):
            x, y, w, h = extents(label)
            wx, wy, _, _ = extents(window)
            said = [p for p in pieces if p.node.getRole() == pyatspi.ROLE_LABEL and p.text == label.name
                    and (p.x, p.y) == (x - wx, y - wy)]
            if not said:
                faults.append("the label %r of %s is on no line" % (label.name, piece))
            elif line_of[id(said[0])] != line_of[id(piece)] or said[0].x >= piece.x:
                faults.append("%s is not after its label %s on its line" % (piece, said[0]))
    if faults:
        fail("flat review: " + "; ".join(faults))
    print("flat review: %d lines, every group title on its line, every control after its label" % len(lines))


def showing_where(node, grid):
    """Whether the object shows, and whether it lies where it can be seen:
    over some part of the grid."""
    return showing(node), meets(extents(node), grid)


def check_grid(window, scrolled):
    """Each column header over its column, and each header and cell showing
    just where it lies over the grid; the row headers there, named by their
    numbers, not showing (they are not drawn), at their rows' left edge.
    With scrolled, the first column's cells are to have been scrolled out of
    view, and the check is waited for until they are."""
    grid_node = next(n for n in controls_in(window, []) if n.getRole() == pyatspi.ROLE_TABLE)
    grid = extents(grid_node)
    table = grid_node.queryTable()
    faults, told = [], []
    for c in range(table.nColumns):
        header, cell = table.getColumnHeader(c), table.getAccessibleAt(0, c)
        hx, _, hw, _ = extents(header)
        cx, _, cw, _ = extents(cell)
        told.append("%s at %d %dx (%s)" % (header.name, hx - grid[0], hw, "showing" if showing(header) else "not showing"))
        if hx != cx or abs(hw - cw) > 1:
            faults.append("the header %r lies at %d, %d wide; its column at %d, %d wide" % (header.name, hx, hw, cx, cw))
        for node in (header, cell):
            seen, over = showing_where(node, grid)
            if seen != over:
                faults.append("%r at %s %s though it lies %s the grid at %s" % (
                    node.name, extents(node), "shows" if seen else "does not show",
                    "over" if over else "outside", grid))
    for r in range(table.nRows):
        header, cell = table.getRowHeader(r), table.getAccessibleAt(r, 0)
        if header is None or header.getRole() != pyatspi.ROLE_TABLE_ROW_HEADER or header.name != str(r + 1):
            faults.append("row %d's header is %s" % (r + 1, header))
            continue
        try:
            x, y, w, h = extents(header)
        except NotImplementedError:
            faults.append("row %d's header %r has no place on the screen" % (r + 1, header.name))
            continue
        _, cy, _, ch = extents(cell)
        if showing(header) or y != cy or abs(h - ch) > 1 or not 0 <= x - grid[0] <= 4 or w < 1:
            faults.append("row %d's header %s at %s, its row at y %d, %d high, the grid at %s" % (
                r + 1, "shows" if showing(header) else "does not show", (x, y, w, h), cy, ch, grid))
        seen, over = showing_where(cell, grid)
        if seen != over:
            faults.append("row %d's first cell %s though it lies %s the grid" % (
                r + 1, "shows" if seen else "does not show", "over" if over else "outside"))
    if scrolled and showing(table.getAccessibleAt(0, 0)):
        raise Pending("the grid has not scrolled: " + "; ".join(told))
    if faults:
        fail("the grid: " + "; ".join(faults))
    return "grid headers: " + "; ".join(told)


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
    elif len(sys.argv) == 2 and sys.argv[1] == "review":
        check_review(the_window())
    elif len(sys.argv) in (2, 3) and sys.argv[1] == "grid" and sys.argv[2:] in ([], ["scrolled"]):
        window = the_window()
        print(wait_for("the grid scrolled right", lambda: check_grid(window, len(sys.argv) == 3), REACT, GONE))
    elif len(sys.argv) > 2 and sys.argv[1] == "inview":
        check_in_view(the_window(), sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "box":
        check_box(application(), sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
