# SPDX-License-Identifier: GPL-3.0-or-later
"""The Zeitverlauf's strips through AT-SPI while a user hides and moves
them by keyboard and mouse: the list a screen reader reads shows the strips
shown, in the order shown, each where it is drawn; after the window is
closed and opened again, as it was left."""
import subprocess
import time

import pyatspi

from atspi_lib import fehler, programm, warten

FRIST = 30.0
LISTE = "Zeitverlauf der 32 Kanalbits"


def x(*args):
    subprocess.run(["xdotool", *args], check=True)


def suchen(wurzel, passt):
    stapel = [wurzel]
    while stapel:
        o = stapel.pop()
        if o is None:
            continue
        if passt(o):
            return o
        stapel.extend(o.getChildAtIndex(i) for i in range(o.childCount))
    return None


def liste(app):
    for i in range(app.childCount):
        f = app.getChildAtIndex(i)
        if f is not None and f.getRole() == pyatspi.ROLE_FRAME and f.name == "Zeitverlauf":
            return suchen(f, lambda o: o.getRole() == pyatspi.ROLE_LIST and o.name == LISTE)
    return None


def zeilen(lst):
    """Names and screen rectangles of the list's rows, in list order."""
    z = []
    for i in range(lst.childCount):
        c = lst.getChildAtIndex(i)
        e = c.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        z.append((c.name, e.x, e.y, e.width, e.height))
    return z


def namen(lst):
    return [n for n, *_ in zeilen(lst)]


def pruefen(lst, erwartet, was):
    warten(lambda: namen(lst) == erwartet, 10, lambda: "%s: die Liste zeigt %s" % (was, namen(lst)))
    z = zeilen(lst)
    # Each row where it is drawn: top to bottom in list order, one row
    # height apart or more (a hidden bus row leaves no gap).
    for (n1, _, y1, _, h1), (n2, _, y2, _, _) in zip(z, z[1:]):
        if not (y2 >= y1 + h1 and h1 > 0):
            fehler("%s: %s (y %d) steht nicht über %s (y %d)" % (was, n1, y1, n2, y2))


def klick(lst, name, taste=1):
    _, ex, ey, _, eh = next(r for r in zeilen(lst) if r[0] == name)
    x("mousemove", "--sync", str(ex + 30), str(ey + eh // 2), "click", str(taste))


bits = ["%s%d.%d" % (s, k, b) for s in "EA" for k in (0, 1) for b in range(8)]
app = warten(programm, FRIST, "das Programm meldet sich nicht am Zugangsbus an")
lst = warten(lambda: liste(app), FRIST, "keine Liste '%s'" % LISTE)
pruefen(lst, bits, "am Anfang")

# By keyboard: a click on E0.2's name selects it; Entf hides it, the
# selection goes on to E0.3, Strg+Up moves that above E0.1.
klick(lst, "E0.2")
time.sleep(0.3)
x("key", "Delete")
time.sleep(0.3)
x("key", "ctrl+Up")
erwartet = ["E0.0", "E0.3", "E0.1"] + bits[4:]
pruefen(lst, erwartet, "E0.2 verborgen, E0.3 nach oben")

# By mouse: the context menu on E1.0's name. A popup menu is no child of
# the application in the tree; a screen reader learns of its entries as
# they take the focus, and so does this test: Down, then Return.
fokus = []


def gefokusst(ereignis):
    if ereignis.detail1 == 1 and ereignis.source is not None:
        fokus.append((ereignis.source.getRoleName(), ereignis.source.name))


pyatspi.Registry.registerEventListener(gefokusst, "object:state-changed:focused")
warten(lambda: time.sleep(0.5) or True, 5, "")
klick(lst, "E1.0", 3)
time.sleep(0.5)
x("key", "Down")
warten(lambda: ("menu item", "E1.0 verbergen") in fokus, 10, lambda: "kein Eintrag 'E1.0 verbergen' im Fokus: %s" % fokus)
x("key", "Return")
erwartet.remove("E1.0")
pruefen(lst, erwartet, "E1.0 über das Kontextmenü verborgen")

# Closed (Strg+W) and opened again from the channel window: as it was.
klick(lst, "E0.0")
x("key", "ctrl+w")
warten(lambda: liste(app) is None, 10, "der Zeitverlauf schließt sich nicht")
kanal = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kanalsteuerung$"],
                       capture_output=True, text=True, check=True).stdout.split()[0]
geo = dict(z.split("=") for z in subprocess.run(["xdotool", "getwindowgeometry", "--shell", kanal],
                                                capture_output=True, text=True, check=True).stdout.split())
x("mousemove", "--sync", str(int(geo["X"]) + 300), str(int(geo["Y"]) + 3), "click", "1")
time.sleep(0.3)
x("key", "alt+x")
time.sleep(0.3)
x("key", "z")
lst = warten(lambda: liste(app), FRIST, "der Zeitverlauf öffnet sich nicht wieder")
pruefen(lst, erwartet, "wieder geöffnet")
print("Spuren über AT-SPI: verborgen und verschoben wie gezeigt, nach erneutem Öffnen gleich")
