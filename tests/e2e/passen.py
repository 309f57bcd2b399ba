# SPDX-License-Identifier: GPL-3.0-or-later
"""Opens every window behind the channel window's menus and program
buttons, as baum.py does, and checks that each window the program shows
lies with its frame inside the screen. Prints each window with its frame;
fails with the list of those that reach past an edge."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

from atspi_lib import fehler, programm, pumpen, warten

pid, breite, hoehe = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
wurzel = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
wurzel = next(z.split()[3] for z in wurzel.splitlines() if "Window id:" in z)


def x(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout


def sichtbare():
    """{window id: title} of the program's shown top-level windows."""
    erg = {}
    for i in x("xdotool", "search", "--onlyvisible", "--pid", pid).split():
        titel = x("xdotool", "getwindowname", i).strip()
        if titel:
            erg[i] = titel
    return erg


def rahmen(i):
    """The outer frame (the window manager's, where there is one): x y w h."""
    while True:
        info = x("xwininfo", "-id", i, "-children")
        eltern = next((z.split()[3] for z in info.splitlines() if "Parent window id:" in z), wurzel)
        if eltern == wurzel:
            break
        i = eltern
    werte = {}
    for z in x("xwininfo", "-id", i).splitlines():
        z = z.strip()
        for k in ("Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:", "Border width:"):
            if z.startswith(k):
                werte[k] = int(z.split(":")[1])
    b = werte["Border width:"]
    return (werte["Absolute upper-left X:"] - b, werte["Absolute upper-left Y:"] - b,
            werte["Width:"] + 2 * b, werte["Height:"] + 2 * b)


gesehen = {}
maengel = []


def messen():
    for i, titel in sichtbare().items():
        if titel in gesehen:
            continue
        r = rahmen(i)
        gesehen[titel] = r
        drin = r[0] >= 0 and r[1] >= 0 and r[0] + r[2] <= breite and r[1] + r[3] <= hoehe
        print("%-40s Rahmen %d,%d %dx%d%s" % (titel, r[0], r[1], r[2], r[3], "" if drin else "  AUSSERHALB"))
        if not drin:
            maengel.append("%s: Rahmen %d,%d %dx%d auf %dx%d" % (titel, r[0], r[1], r[2], r[3], breite, hoehe))


def schliessen(grund):
    for _ in range(6):
        neu = {i: t for i, t in sichtbare().items() if t not in grund}
        if not neu:
            return
        i = list(neu)[-1]
        x("xdotool", "windowactivate", "--sync", i)
        x("xdotool", "windowfocus", "--sync", i)
        time.sleep(0.3)
        x("xdotool", "key", "--clearmodifiers", "Escape")
        time.sleep(0.5)
        if i in sichtbare():
            x("xdotool", "key", "--clearmodifiers", "ctrl+w")
            time.sleep(0.5)
        if i in sichtbare():
            x("xdotool", "key", "--clearmodifiers", "Return")
            time.sleep(0.5)


def alle(o):
    stapel = [o]
    while stapel:
        o = stapel.pop()
        if o is None:
            continue
        yield o
        try:
            stapel.extend(o.getChildAtIndex(k) for k in range(o.childCount))
        except GLib.Error:
            pass


Atspi.set_timeout(3000, 15000)
app = warten(programm, 30, "das Programm meldet sich nicht am Zugangsbus an")
warten(lambda: "Kanalsteuerung" in sichtbare().values(), 30, "keine Kanalsteuerung")
pumpen(2.0)
messen()
if "Hinweis" in sichtbare().values():
    schliessen({"Kanalsteuerung", "Modulsimulation"})
grund = set(sichtbare().values())
kanal = next(o for o in (app.getChildAtIndex(k) for k in range(app.childCount))
             if o is not None and o.name == "Kanalsteuerung")
eintraege = [o for o in alle(kanal) if o.getRole() == pyatspi.ROLE_MENU_ITEM and o.childCount == 0
             and o.name != "Schließen"]
knoepfe = [o for o in alle(kanal) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "Programm starten"]
for e in eintraege + knoepfe:
    try:
        e.queryAction().doAction(0)
    except GLib.Error:
        pass
    time.sleep(1.5)
    pumpen(0.2)
    messen()
    schliessen(grund)
if maengel:
    fehler("Fenster außerhalb des Bildschirms:\n" + "\n".join(maengel))
print("%d Fenster, alle ganz auf dem Bildschirm %dx%d" % (len(gesehen), breite, hoehe))
