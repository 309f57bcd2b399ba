# SPDX-License-Identifier: GPL-3.0-or-later
"""The Zeitverlauf's analyzer functions as a user reaches them: keys and
the mouse through xdotool, the results read from the window's cursor and
measurement lines over AT-SPI, as a screen reader would read them."""
import re
import socket
import struct
import subprocess
import sys
import time

import pyatspi

from atspi_lib import fehler, programm, warten

FRIST = 30.0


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


def fenster(app):
    for i in range(app.childCount):
        f = app.getChildAtIndex(i)
        if f is not None and f.getRole() == pyatspi.ROLE_FRAME and f.name == "Zeitverlauf":
            return f
    return None


def zeile(zv, anfang):
    """The text of the label that begins so (the cursor or the measurement line)."""
    o = suchen(zv, lambda o: o.getRole() == pyatspi.ROLE_LABEL and (o.name or "").startswith(anfang))
    return o.name if o else ""


def sekunden(text, wer):
    m = re.search(wer + r": (-?\d+),(\d{6}) s", text)
    if not m:
        fehler("keine Zeit für %s in „%s“" % (wer, text))
    return int(m.group(1)) * 1_000_000 + (-1 if m.group(1).startswith("-") else 1) * int(m.group(2))


def rechteck(o):
    e = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


# A0.0 as a square wave, 40 ms a half period: eight edges, written by FC 06.
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
for n in range(9):
    s.sendall(struct.pack(">HHHBBHH", n + 1, 0, 6, 1, 6, 0, n & 1))
    if len(s.recv(64)) < 12:
        fehler("keine Antwort auf das Schreiben")
    time.sleep(0.04)
s.close()
time.sleep(0.3)

app = warten(programm, FRIST, "das Programm meldet sich nicht am Zugangsbus an")
zv = warten(lambda: fenster(app), FRIST, "kein Fenster Zeitverlauf")
liste = warten(lambda: suchen(zv, lambda o: o.getRole() == pyatspi.ROLE_LIST), FRIST, "keine Spurenliste")
a00 = next(liste.getChildAtIndex(i) for i in range(liste.childCount) if liste.getChildAtIndex(i).name.startswith("A0.0"))
lx, ly, lw, lh = rechteck(liste)
_, ry, _, rh = rechteck(a00)
zy = ry + rh // 2  # the middle of A0.0's row
# The strip's name selects it; A shows everything.
x("mousemove", "--sync", str(lx + 40), str(zy), "click", "1")
time.sleep(0.3)
x("key", "a")
time.sleep(0.3)
warten(lambda: "in der Ansicht: 8 Flanken" in zeile(zv, "A0.0"), 10,
       lambda: "alles gezeigt, aber: „%s“" % zeile(zv, "A0.0"))

# Ctrl+Right: A on the first edge; Ctrl+Shift+Right: B on the next.
x("key", "ctrl+Right")
time.sleep(0.3)
a = sekunden(zeile(zv, "Cursor A"), "Cursor A")
x("key", "ctrl+shift+Right")
time.sleep(0.3)
text = zeile(zv, "Cursor A")
b = sekunden(text, "B")
if not 30_000 <= b - a <= 60_000:
    fehler("B steht %d µs nach A, erwartet etwa 40 ms: %s" % (b - a, text))
if sekunden(text, "Cursor A") != a:
    fehler("A ist mit B gewandert: %s" % text)
print("Flanken für A und B: Δ = %d µs" % (b - a))

# Z: the view shows A to B; without cursors (right click) the view holds
# exactly those two edges.
x("key", "z")
time.sleep(0.3)
# A click 3 px beside where A now is lands on A's edge; Alt+click does not.
breite = lw - 250  # the traces, right of the label column
links = lx + 250
xa = links + round(breite * (1 / 22))  # A sits a twentieth of the range in from the left
x("mousemove", "--sync", str(xa + 3), str(zy), "click", "1")
time.sleep(0.3)
if sekunden(zeile(zv, "Cursor A"), "Cursor A") != a:
    fehler("der Klick neben die Flanke fängt sie nicht: %s (A war %d)" % (zeile(zv, "Cursor A"), a))
x("keydown", "alt")
x("mousemove", "--sync", str(xa + 3), str(zy), "click", "1")
x("keyup", "alt")
time.sleep(0.3)
frei = sekunden(zeile(zv, "Cursor A"), "Cursor A")
if frei == a:
    fehler("Alt+Klick setzt A doch auf die Flanke")
print("Klick fängt die Flanke, Alt+Klick setzt frei (%d µs daneben)" % (frei - a))
x("mousemove", "--sync", str(xa + 3), str(zy), "click", "1")
time.sleep(0.3)

# N twice: the axis and the cursors count from cursor A.
x("key", "n", "n")
time.sleep(0.3)
text = zeile(zv, "Cursor A")
if sekunden(text, "Cursor A") != 0 or sekunden(text, "B") != b - a:
    fehler("Zeit 0 ist nicht Cursor A: %s" % text)
x("key", "n")
print("Zeit ab Cursor A: %s" % text)

x("mousemove", "--sync", str(links + breite // 2), str(zy), "click", "3")
time.sleep(0.3)
warten(lambda: "in der Ansicht: 2 Flanken" in zeile(zv, "A0.0"), 10,
       lambda: "A–B zeigt nicht genau die zwei Flanken: „%s“" % zeile(zv, "A0.0"))
print("A–B zeigen: die zwei Flanken von A und B")

# Ctrl+drag over the left half: only A's edge is left in view.
x("mousemove", "--sync", str(links + 2), str(zy))
x("keydown", "ctrl")
x("mousedown", "1")
for i in range(1, 11):
    x("mousemove", "--sync", str(links + 2 + i * (breite // 2 - 2) // 10), str(zy))
x("mouseup", "1")
x("keyup", "ctrl")
warten(lambda: "in der Ansicht: 1 Flanke" in zeile(zv, "A0.0"), 10,
       lambda: "der gezogene Bereich wird nicht gezeigt: „%s“" % zeile(zv, "A0.0"))
print("Strg+Ziehen zeigt den gezogenen Bereich")

# M: a marker of one's own in the middle of the view, named in a dialog;
# Alt+arrows jump to it, Shift+M removes it again.
x("key", "m")
time.sleep(0.8)
x("type", "--delay", "20", "Ventil")
x("key", "Return")
warten(lambda: zeile(zv, "Ventil gesetzt."), 10, lambda: "keine Marke gesetzt: „%s“" % zeile(zv, "A0.0"))
x("key", "alt+Left")
warten(lambda: zeile(zv, "Bei Ventil."), 10, "Alt+← springt nicht zur Marke")
x("key", "shift+m")
warten(lambda: zeile(zv, "Ventil entfernt."), 10, "Umschalt+M entfernt die Marke nicht")
print("eigene Marke gesetzt, angesprungen, entfernt")

# T: A0.0 into the measurement table, over the whole recording: its eight
# edges, a period of about 80 ms, about half of it high (the writes come
# from another process, so a few ms either way); moving and zooming the view leaves
# the table as it is.
def tabelle():
    t = suchen(zv, lambda o: o.getRole() == pyatspi.ROLE_TABLE and o.name == "Messtabelle")
    if t is None or not t.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width:
        return None
    tab = t.queryTable()
    return [[tab.getAccessibleAt(r, c).name for c in range(tab.nColumns)] for r in range(tab.nRows)]


x("key", "t")
zeilen = warten(lambda: tabelle(), 10, "T zeigt keine Messtabelle")
z = zeilen[0]
tastgrad = float(z[4].rstrip(" %").replace(",", ".")) if z[4].endswith("%") else -1
if not (z[0].startswith("A0.0") and z[1] == "8" and 40 <= tastgrad <= 60):
    fehler("Messtabelle: %s" % z)
x("key", "minus", "minus", "Left", "Left")
time.sleep(0.6)
if tabelle() != zeilen:
    fehler("die Messtabelle folgt der Ansicht: %s statt %s" % (tabelle(), zeilen))
print("Messtabelle: %s" % " | ".join(z))
x("key", "t")
warten(lambda: tabelle() is None or tabelle() == [], 10, "T nimmt die Spur nicht heraus")
