#!/usr/bin/python3
"""The window's controls, from the table the window tests share
(tests/common/controls.tsv), for the scripts that drive the real window.

  controls.py centres       a shell assignment a control, its centre in the
                            window's client area: EDIT1="194 125"
  controls.py places        "role|accessible name|x y width height" for each
                            control with a place, in the window's client area
  controls.py place NAME    "x y width height" of the control in the
                            window's client area
  controls.py ring          "name|role|accessible name" for each stop of the
                            Tab ring, in its order
"""
import csv
import os
import sys

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common", "controls.tsv")


def rows():
    with open(TABLE, encoding="utf-8", newline="") as table:
        lines = [line for line in table if not line.startswith("#")]
    return list(csv.DictReader(lines, delimiter="\t", quoting=csv.QUOTE_NONE))


CONTROLS = rows()
BY_NAME = {c["name"]: c for c in CONTROLS}


def place(name):
    """The control's x, y, width and height in the window's client area: its
    place in its parent, moved by each parent's up to the window."""
    c = BY_NAME[name]
    x, y, w, h = (int(c[k]) for k in "xywh")
    parent = c["parent"]
    while parent and BY_NAME[parent]["parent"]:
        x += int(BY_NAME[parent]["x"])
        y += int(BY_NAME[parent]["y"])
        parent = BY_NAME[parent]["parent"]
    return x, y, w, h


def placed():
    """The controls that have a place of their own in the window."""
    return [c for c in CONTROLS if c["parent"] and c["x"]]


def ring():
    stops = sorted((c for c in CONTROLS if c["tab"]), key=lambda c: int(c["tab"]))
    # Each of 1 to N once: a repeated place would leave the order to chance.
    places = [int(c["tab"]) for c in stops]
    if places != list(range(1, len(stops) + 1)):
        sys.exit("controls.tsv: the Tab places are %s, not 1 to %d once each" % (places, len(stops)))
    return stops


def main():
    if sys.argv[1:] == ["centres"]:
        for c in placed():
            x, y, w, h = place(c["name"])
            print('%s="%d %d"' % (c["name"].upper(), x + w // 2, y + h // 2))
    elif sys.argv[1:] == ["places"]:
        for c in placed():
            print("%s|%s|%d %d %d %d" % ((c["role"], c["accessible name"]) + place(c["name"])))
    elif len(sys.argv) == 3 and sys.argv[1] == "place":
        print("%d %d %d %d" % place(sys.argv[2]))
    elif sys.argv[1:] == ["ring"]:
        for c in ring():
            print("%s|%s|%s" % (c["name"], c["role"], c["accessible name"]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
