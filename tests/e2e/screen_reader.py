#!/usr/bin/python3
"""The book as a screen reader meets it, through the accessibility bus.

Argument: the book's process id. Prints what it hears; exits non-zero on the
first thing that is not as a blind reader needs it.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# The book's name as it is heard: a pause where the dash is.
TITLE = "별무리 정원, 버슬 시집"
TEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "texts.txt")
# Captions that are ornament: letter runs, the palettes' bars, dash rules.
# (The title song's file, rovtak.wav, is a real list item.)
ORNAMENT = ("tkfkdgks", "rovtakrovtak", "---", "@@@", "Panel2")


def ornament(name):
    return name.strip() == "rovtak" or any(o in name for o in ORNAMENT)


heard_events = []  # (event type, role of the source, its name, its description)


def listen(event):
    # A screen reader reads the name and the description of what the focus
    # moves to as the event arrives.
    try:
        heard_events.append((event.type, event.source.getRoleName(), event.source.name, event.source.description))
    except Exception:  # the source may be gone already
        pass


def pump(seconds):
    end = time.monotonic() + seconds
    ctx = GLib.MainContext.default()
    while time.monotonic() < end:
        while ctx.pending():
            ctx.iteration(False)
        time.sleep(0.01)


def wait(what, test, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        pump(0.05)
    sys.exit("FAIL: " + what)


def check(ok, what):
    if not ok:
        sys.exit("FAIL: " + what)
    print("ok:", what)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def the_book():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == int(sys.argv[1]):
            return app
    return None


def window(app, name):
    for w in app:
        if w is not None and w.name == name and w.getState().contains(pyatspi.STATE_SHOWING):
            return w
    return None


def find(root, role, name):
    for n in walk(root):
        if n.getRole() == role and n.name.strip() == name:
            return n
    return None


def press(node):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i).lower() in ("press", "click", "toggle"):
            actions.doAction(i)
            return
    sys.exit("FAIL: %s has no press action" % node.name)


def verses(picture):
    lines, current = {}, None
    with open(TEXTS, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("["):
                current = line[1:line.index("]")]
                lines[current] = []
            elif current:
                lines[current].append(line)
    return "\n".join(lines[picture]).strip()


def heard(text):
    # Every line a sentence of its own: a screen reader pauses at a full
    # stop, not at a line end.
    return "\n".join(l + "." if l and l[-1] not in ".!?," else l for l in text.split("\n"))


def one_line(text):
    # The same sentences as a name carries them, which is all a braille
    # display shows of a button.
    return " ".join(l for l in text.split("\n") if l)


pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused", "focus:")

app = wait("the book on the accessibility bus", the_book, 20)
check(app.name == TITLE, "the program is called \"%s\" (heard \"%s\")" % (TITLE, app.name))
main = wait("the cover window", lambda: window(app, TITLE))
check(main.getRole() == pyatspi.ROLE_FRAME, "the cover window is a frame")

names = [n.name for n in walk(main)]
check(not [n for n in names if ornament(n)], "no ornament on the cover: %s" %
      [n for n in names if ornament(n)])
menu = {}
for n in walk(main):
    if n.getRole() == pyatspi.ROLE_MENU_ITEM:
        try:
            menu[n.name] = n.queryAction().getKeyBinding(0)
        except NotImplementedError:
            menu[n.name] = ""
# As "mnemonic;path;shortcut": a screen reader says the shortcut, and
# takes a lone key for the path, which it never says.
for name, binding in (("차례", "Alt+Q;;"), ("1부 사랑의 기술", ";;Ctrl+F1"), ("자서", ";;Ctrl+A"),
                      ("덮어두기", ";;Ctrl+X"), ("인쇄 하기", ";;Ctrl+P"), ("도움말 보기", ";;F1")):
    check(menu.get(name) == binding,
          "menu item \"%s\" with key binding %s (heard %s)" % (name, binding, menu.get(name)))

opener = find(main, pyatspi.ROLE_PUSH_BUTTON, "펼쳐보기")
check(opener is not None, "the cover's button \"펼쳐보기\"")
press(opener)

page = wait("part 1's page window", lambda: window(app, "1부 사랑의 기술"))
dedication = wait("the dedication window", lambda: window(app, "헌사"))
palette = wait("part 1's palette", lambda: window(app, "1 부"))
contents = wait("the contents window", lambda: window(app, "차례"))
for w, what in ((page, "page window"), (palette, "palette"), (contents, "contents window")):
    check(w.getRole() == pyatspi.ROLE_FRAME, "the %s \"%s\" is a frame" % (what, w.name))
# A window with words of its own is a dialog: a braille display shows a
# dialog with its words, a frame by its name alone.
check(dedication.getRole() == pyatspi.ROLE_DIALOG and dedication.description.startswith("이 시집을."),
      "the dedication window is a dialog with its words (%s, %r)"
      % (dedication.getRoleName(), dedication.description[:20]))
wait("the dedication window has the keyboard",
     lambda: dedication.getState().contains(pyatspi.STATE_ACTIVE))
print("ok: the dedication window has the keyboard")
for w in (page, dedication, palette, contents):
    bad = [n.name for n in walk(w) if ornament(n.name)]
    check(not bad, "no ornament in \"%s\": %s" % (w.name, bad))


def slots_showing():
    # The page slots on view (not part 1's empty picture beyond them); a
    # slot is named by the words it shows, which a braille display shows.
    return [n for n in walk(page) if n.getRole() == pyatspi.ROLE_IMAGE and n.name != "빈 그림"
            and n.getState().contains(pyatspi.STATE_SHOWING)]


cover = slots_showing()
check([c.name for c in cover] == ["제 1 부 사랑의 기술."],
      "the cover says its section (heard %s)" % [c.name for c in cover])

# Any key closes the dedication; the keyboard goes on to the palette.
subprocess.run(["xdotool", "key", "Escape"], check=True)
wait("the palette takes the keyboard", lambda: palette.getState().contains(pyatspi.STATE_ACTIVE))
print("ok: the palette has the keyboard once the dedication has closed")

# A page chosen through its entry's action. The entry says its page while
# the page is on view, and nothing before.
entry = find(palette, pyatspi.ROLE_RADIO_BUTTON, "사랑의기술3")
check(entry is not None, "the palette entry \"사랑의기술3\"")
check(entry.name == "사랑의기술3" and entry.description == "",
      "the entry says nothing of a page not on view (heard %r, %r)" % (entry.name, entry.description))
expected = heard("사랑의기술3\n제 1 부 사랑의 기술\n\n" + verses("part1-04.bmp"))
del heard_events[:]
press(entry)


def shown_page(title):
    showing = slots_showing()
    return showing if [n.name.split(".")[0] for n in showing] == [title] else None


picture = wait("the chosen page on view in the tree", lambda: shown_page("사랑의기술3"))[0]
check(picture.name == one_line(expected), "the page's picture carries its poem")
entry.clearCache()
check(entry.name == one_line(expected), "the entry says its page now it is on view (heard %r)" % entry.name)
print("heard in the tree:", picture.name)


def focused(name):
    for kind, role, source, data in heard_events:
        if kind.startswith("object:state-changed:focused") and (source == name or source.startswith(name + ".")):
            return (kind, role, source, data)
    return None


event = wait("the keyboard on the chosen entry", lambda: focused("사랑의기술3"))
check(event[1] == "radio button" and event[2] == one_line(expected) and event[3] == "",
      "the entry with the keyboard says its page \"%s\" (%s)" % (event[2], event[1]))

# The arrow key turns to the next page; the focus moves with it, and the
# entry it lands on says that page.
del heard_events[:]
subprocess.run(["xdotool", "key", "Down"], check=True)
following = heard("사랑의기술4\n제 1 부 사랑의 기술\n\n" + verses("part1-05.bmp"))
event = wait("the focus on the next entry after the arrow key", lambda: focused("사랑의기술4"))
picture = wait("the next page on view in the tree", lambda: shown_page("사랑의기술4"))[0]
check(picture.name == one_line(following), "the next page's picture carries its poem")
check(event[2] == one_line(following), "the entry now focused says its page (heard %r)" % event[2])
entry.clearCache()
check(entry.name == "사랑의기술3", "the entry left says nothing of a page no longer on view")
print("heard on the focus:", event[2])
