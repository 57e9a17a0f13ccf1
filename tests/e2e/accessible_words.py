#!/usr/bin/python3
"""What a screen reader finds in a window of the book: one line a node,
"role|name", the window itself first; with --extents "role|name|x y w h",
the place and size on the screen.

Arguments: [--extents] the book's process id and the window's name. Exits 1
when no window of that name is showing within five seconds.
"""
import sys
import time

import pyatspi

extents = len(sys.argv) > 1 and sys.argv[1] == "--extents"
if extents:
    del sys.argv[1]


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def window():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != int(sys.argv[1]):
            continue
        for w in app:
            # An error box is named by its title and its message.
            named = w is not None and (w.name == sys.argv[2] or w.name.startswith(sys.argv[2] + ". "))
            if named and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
    return None


end = time.monotonic() + 5
while (w := window()) is None:
    if time.monotonic() > end:
        sys.exit("no window \"%s\"" % sys.argv[2])
    time.sleep(0.1)
for node in walk(w):
    try:
        name = node.name.replace("\n", " ")
        if node.getRole() == pyatspi.ROLE_LIST_ITEM and node.getState().contains(pyatspi.STATE_SELECTED):
            print("selected|" + name)
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            print("focused|" + node.getRoleName() + "|" + name)
        line = node.getRoleName() + "|" + name
        if extents:
            e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            line += "|%d %d %d %d" % (e.x, e.y, e.width, e.height)
        print(line)
    except Exception:  # a node may go while it is read
        pass
