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
                               the window: "role|name|x y width height"
  atspi.py inview NAME...      waits for each push button NAME to lie wholly
                               in the part of the window its scroll bars leave

Each wait has a deadline (waiting.py) and fails naming what it waited for.
Needs Debian's python3-pyatspi, an AT-SPI bus on the session bus, and the
program started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""
import sys

import pyatspi
from gi.repository import GLib

from waiting import BOX, REACT, START, Pending, fail, wait_for

APP = "zodiac"

# Every control of the window in the order of the tree: the form name, the
# role and the name a screen reader says for it, which for a field is its
# label (the labelled-by relation; the sign list's own name is the selected
# sign, as Qt and GTK name a drop-down list on Linux). The list's entries and
# the grid's cells are checked apart.
CONTROLS = [
    ("Form2", "frame", "Проект"),
    ("Label1", "label", "База данных"),
    ("Label3", "label", "Количество людей в базе данных:"),
    ("edit6", "text", "Количество людей в базе данных:"),
    ("UpDown1", "spin button", "Количество людей в базе данных"),
    ("UpDown1 up", "push button", "Увеличить количество людей в базе данных"),
    ("UpDown1 down", "push button", "Уменьшить количество людей в базе данных"),
    ("Button1", "push button", "Применить"),
    ("Bevel1", "separator", "Разделитель"),
    ("Label2", "label", "Информация"),
    ("Panel2", "panel", "Информация"),
    ("GroupBox1", "panel", "Ввод данных о человеке"),
    ("Label6", "label", "Фамилия"),
    ("edit1", "text", "Фамилия"),
    ("Label7", "label", "Имя"),
    ("Edit2", "text", "Имя"),
    ("Label8", "label", "Знак зодиака"),
    ("Edit3", "combo box", "Знак зодиака"),
    ("Label12", "label", "Дата рождения:"),
    ("Label9", "label", "Год:"),
    ("Edit4", "text", "Год:"),
    ("Label10", "label", "Месяц:"),
    ("Edit5", "text", "Месяц:"),
    ("UpDown3", "spin button", "Месяц"),
    ("UpDown3 up", "push button", "Увеличить месяц"),
    ("UpDown3 down", "push button", "Уменьшить месяц"),
    ("Label11", "label", "Число:"),
    ("Edit9", "text", "Число:"),
    ("UpDown2", "spin button", "Число"),
    ("UpDown2 up", "push button", "Увеличить число"),
    ("UpDown2 down", "push button", "Уменьшить число"),
    ("Button2", "push button", "Добавить человека в массив"),
    ("Button7", "push button", "Очистить"),
    ("GroupBox7", "panel", "Файловые операции"),
    ("Button3", "push button", "Записать в текстовый файл"),
    ("Button11", "push button", "Создать типизированный файл"),
    ("Button12", "push button", "Ввести тестовые данные из файла"),
    ("Bevel2", "separator", "Разделитель"),
    ("Label4", "label", "Таблица"),
    ("GroupBox4", "panel", "Поиск"),
    ("Label14", "label", "Поиск людей, родившихся в  указанный месяц"),
    ("Label13", "label", "Месяц"),
    ("Edit7", "text", "Месяц"),
    ("Button5", "push button", "Найти"),
    ("GroupBox2", "panel", "Операции"),
    ("Button4", "push button", "Вывести массив в таблицу"),
    ("Button6", "push button", "Сортировать массив по Знакам зодиака"),
    ("StringGrid1", "table", "Таблица людей"),
    ("Button10", "push button", "Удалить базу данных"),
    ("Button9", "push button", "Очистить таблицу"),
]
YEAR_DESCRIPTION = "Год рождения: четыре цифры, например 1985"
HEADERS = ["Фамилия", "Имя", "Знак зодиака", "Год", "Месяц", "Число"]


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
    return [w for w in top_levels(app) if w is not None and w.getRoleName() in ("alert", "dialog")]


def controls(node, found):
    """The tree under node in depth-first order; a list's entries and a
    table's cells are parts of their control, not controls."""
    found.append(node)
    if node.getRoleName() in ("combo box", "table"):
        return found
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            controls(child, found)
    return found


def spoken(node):
    """The control's label where a label labels it, else its name. (A group
    box labels everything in it too; that is the group, not the name.)"""
    labels = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
            labels += [t.name for t in targets if t.getRoleName() == "label"]
    return " ".join(labels) if labels else node.name


def check_window(window):
    nodes = controls(window, [])
    seen = [(n.getRoleName(), spoken(n)) for n in nodes]
    wanted = [(role, name) for _, role, name in CONTROLS]
    if seen != wanted:
        for (form, role, name), got in zip(CONTROLS, seen + [None] * len(CONTROLS)):
            mark = "  " if got == (role, name) else "!!"
            print("%s %-12s want %s %r, read %s" % (mark, form, role, name, got))
        for got in seen[len(CONTROLS):]:
            print("!! extra %s" % (got,))
        fail("the window's controls differ from the table")
    for node, (form, _, _) in zip(nodes, CONTROLS):
        if not node.name:
            fail("%s has no name of its own" % form)
        if form == "Edit4" and node.description != YEAR_DESCRIPTION:
            fail("year field description %r" % node.description)

    grid = next(n for n in nodes if n.getRoleName() == "table").queryTable()
    headers = [grid.getColumnHeader(c) for c in range(grid.nColumns)]
    if [h.name for h in headers] != HEADERS:
        fail("grid headers %r" % [h.name for h in headers])
    if {h.getRoleName() for h in headers} != {"table column header"}:
        fail("grid headers are %r" % {h.getRoleName() for h in headers})
    first = [grid.getAccessibleAt(0, c) for c in range(grid.nColumns)]
    print("grid: %d x %d, headers %s; row 1: %s" % (
        grid.nRows, grid.nColumns, ", ".join(h.name for h in headers),
        ", ".join("%s %r" % (cell.getRoleName(), cell.name) for cell in first)))


def check_box(app, title, text):
    """Waits for the box; one that says something else is waited on too, as
    it may still be filling in, and told when the deadline passes."""
    def shown():
        found = boxes(app)
        if not found:
            raise Pending("no box is open")
        box = found[0]
        texts = [n.name for n in controls(box, []) if n.getRoleName() == "label" and n.name]
        if box.name != title or texts != [text]:
            raise Pending("the open %s is named %r and says %r" % (box.getRoleName(), box.name, texts))
        print("box: %s %r, text %r" % (box.getRoleName(), box.name, texts))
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
    nodes = controls(window, [])
    grid = next(n for n in nodes if n.getRoleName() == "table").queryTable()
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
    for node in controls(window, [])[1:]:
        x, y, w, h = extents(node)
        print("%s|%s|%d %d %d %d" % (node.getRoleName(), spoken(node), x - wx, y - wy, w, h))


def in_view(window, name):
    """The button inside the window and clear of the window's own scroll
    bars (the grid's are inside the table, whose cells are not walked)."""
    nodes = controls(window, [])
    wx, wy, ww, wh = extents(window)
    bars = [extents(n) for n in nodes if n.getRoleName() == "scroll bar"]
    buttons = [n for n in nodes if n.getRoleName() == "push button" and n.name == name]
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
