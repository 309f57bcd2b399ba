# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks every window and dialog of the running program over AT-SPI, as a
screen reader finds them: the channel window and the simulator as they
start, then each window behind an entry of the channel window's menus and
behind its program buttons, each message box on the way, and the quit
question. Every interactive element that is shown must have a German name
and a role a screen reader knows; every window must be a frame, dialog or
alert named by its caption. Prints each window walked; fails with the list
of every element that falls short."""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

from atspi_lib import TextFragen, fehler, programm, pumpen, warten

FRIST = 30.0

# Roles a user acts on.
BEDIENBAR = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_LINK,
}
# Roles that tell a screen reader nothing.
OHNE_ROLLE = {pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID, pyatspi.ROLE_FILLER, pyatspi.ROLE_REDUNDANT_OBJECT,
              pyatspi.ROLE_PANEL}
# Words the toolkit says in English where no German text was given.
ENGLISCH = {"close", "cancel", "yes", "no", "open", "save", "apply", "help", "ok?", "toggle", "press",
            "increase", "decrease", "line up", "line down", "page up", "page down", "left", "right", "position",
            "scroll here", "top", "bottom", "left edge", "right edge", "show menu", "set focus", "setfocus",
            "scroll left", "scroll right", "scroll up", "scroll down"}
# Action names Qt itself gives; they are names of the interface, not texts.
QT_AKTIONEN = {"press", "setfocus", "showmenu", "toggle", "increase", "decrease", "click"}


def ausloesen(o):
    """Runs an element's first action. An action that opens a modal box
    answers only once the box is closed: the answer is not waited for."""
    try:
        o.queryAction().doAction(0)
    except GLib.Error:
        pass


def kinder(o):
    try:
        return [o.getChildAtIndex(i) for i in range(o.childCount)]
    except GLib.Error:
        return []


def sichtbar(o):
    try:
        s = o.getState()
        return s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)
    except GLib.Error:
        return False


def alle(wurzel):
    stapel = [wurzel]
    while stapel:
        o = stapel.pop()
        if o is None:
            continue
        yield o
        stapel.extend(kinder(o))


def fenster(app):
    """The shown top-level windows: {caption: object}."""
    erg = {}
    for o in kinder(app):
        if o is not None and sichtbar(o):
            erg.setdefault(o.name or "", o)
    return erg


def englisch(text):
    return text.strip().lower() in ENGLISCH


geprueft = {}
maengel = []
texte = TextFragen()


def pruefen(fen):
    """Checks one window and everything in it that is shown."""
    titel = fen.name or ""
    if titel in geprueft:
        return
    rolle = fen.getRole()
    if rolle not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
        maengel.append("Fenster '%s': Rolle %s statt Rahmen oder Dialog" % (titel, fen.getRoleName()))
    if not titel.strip():
        maengel.append("Fenster ohne Namen (Rolle %s)" % fen.getRoleName())
    n = 0
    for o in alle(fen):
        if o is fen or not sichtbar(o):
            continue
        try:
            r = o.getRole()
            s = o.getState()
            name = o.name or ""
            rname = o.getRoleName()
        except GLib.Error:
            continue
        try:
            aktion = o.queryAction()
            aktionen = [aktion.getName(i) for i in range(aktion.nActions)]
        except NotImplementedError:
            aktionen = []
        # An object without name or role tells a screen reader nothing and
        # stands in its way: it is hidden or it is named.
        if r in (pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN) and not name.strip():
            maengel.append("%s: unbenanntes Objekt der Rolle %s" % (titel, rname))
            continue
        # Every text, at every offset: no call may hang the program.
        texte.objekt(o, "%s: %s '%s'" % (titel, rname, name))
        bedienbar = r in BEDIENBAR or s.contains(pyatspi.STATE_FOCUSABLE) or bool(aktionen)
        if not bedienbar:
            continue
        # List entries and table cells are named by what they show.
        if r in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM,
                 pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_ROW_HEADER):
            continue
        n += 1
        wo = "%s: %s '%s'" % (titel, rname, name)
        if r in OHNE_ROLLE:
            maengel.append(wo + " hat keine Rolle, die ein Bildschirmleser kennt")
        if not name.strip():
            maengel.append(wo + " hat keinen Namen")
        elif englisch(name):
            maengel.append(wo + " heißt englisch")
        for a in aktionen:
            try:
                lokal = aktion.getLocalizedName(aktionen.index(a))
            except Exception:
                lokal = a
            if lokal and lokal.lower() not in QT_AKTIONEN and englisch(lokal):
                maengel.append(wo + ": Aktion '%s' englisch" % lokal)
        # A check box is switched by one action at most (none where it only
        # shows a state): no raising or lowering, no "SetFocus" besides.
        if r == pyatspi.ROLE_CHECK_BOX:
            if len(aktionen) > 1:
                maengel.append(wo + ": Aktionen %s statt einer zum Umschalten" % aktionen)
        if r == pyatspi.ROLE_COMBO_BOX:
            try:
                wert = o.queryText().getText(0, -1)
            except NotImplementedError:
                wert = ""
            eintraege = [k.name for k in alle(o) if k is not o and k.getRole() == pyatspi.ROLE_LIST_ITEM]
            if name in eintraege:
                maengel.append(wo + " ist nach seinem Eintrag benannt, nicht nach seiner Beschriftung")
    geprueft[titel] = n
    print("%-45s %3d Bedienelemente" % ("'%s' (%s)" % (titel, fen.getRoleName()), n))


def anzeigen_pruefen(kanal):
    """The 32 bit indicators of the channel window: check boxes, each with
    the one action "Umschalten" (outputs) or "Markieren" (inputs) and
    nothing below it."""
    muster = re.compile(r"^([EA])[01]\.[0-7] (Eingang|Ausgang)$")
    gefunden = set()
    for o in alle(kanal):
        t = muster.match(o.name or "")
        if not t:
            continue
        gefunden.add(o.name)
        wo = "Kanalsteuerung: Anzeige '%s'" % o.name
        if o.getRole() != pyatspi.ROLE_CHECK_BOX:
            maengel.append(wo + ": Rolle %s statt Kontrollkästchen" % o.getRoleName())
        aktion = o.queryAction()
        namen = [aktion.getName(i) for i in range(aktion.nActions)]
        soll = "Umschalten" if t.group(1) == "A" else "Markieren"
        if namen != [soll]:
            maengel.append(wo + ": Aktionen %s statt '%s'" % (namen, soll))
        if o.childCount:
            maengel.append(wo + ": %d Objekte darunter" % o.childCount)
    if len(gefunden) != 32:
        maengel.append("Kanalsteuerung: %d statt 32 Bitanzeigen" % len(gefunden))


def knopf(fen, *namen):
    for o in alle(fen):
        try:
            if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name in namen and sichtbar(o):
                return o
        except GLib.Error:
            pass
    return None


def schliessen(app, titel, vorher):
    """Closes a window the way its own buttons do."""
    for versuch in range(5):
        fen = fenster(app).get(titel)
        if fen is None:
            return
        k = knopf(fen, "Schließen", "Abbruch", "OK", "Nein", "Abbrechen")
        if k is None:
            # A window with a menu closes through its entry "Schließen".
            k = next((o for o in alle(fen) if o.getRole() == pyatspi.ROLE_MENU_ITEM and o.name == "Schließen"),
                     None)
        if k is None:
            fehler("'%s' lässt sich weder über einen Knopf noch über das Menü schließen" % titel)
        try:
            k.queryAction().doAction(0)
            break
        except GLib.Error as f:
            if "reply" in str(f):
                break

            # The tree changed under us (objects made anew): look again.
            pumpen(0.5)
    zu = lambda: titel not in fenster(app) or fenster(app).keys() <= vorher
    ende = time.monotonic() + 3
    while time.monotonic() < ende and not zu():
        pumpen(0.1)
    if not zu():
        # As a keyboard user would: the window's own keys.
        for tasten in (["ctrl+w"], ["Escape"]):
            subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % titel, "windowfocus", "--sync",
                            "key", "--clearmodifiers"] + tasten, check=False, capture_output=True)
            ende = time.monotonic() + 3
            while time.monotonic() < ende and not zu():
                pumpen(0.1)
            if zu():
                print("  '%s' mit %s geschlossen" % (titel, tasten[0]))
                break
    if not zu():
        fehler("'%s' schließt nicht" % titel)


def alles_neue(app, vorher):
    """Checks and closes, newest first, every window that was not there."""
    for _ in range(10):
        pumpen(0.8)
        neu = [t for t in fenster(app) if t not in vorher]
        if not neu:
            return
        for t in neu:
            pruefen(fenster(app)[t])
        schliessen(app, neu[-1], vorher)


# Calls into the program wait 3 s at most.
Atspi.set_timeout(3000, 15000)
app = warten(programm, FRIST, "das Programm meldet sich nicht am Zugangsbus an")
warten(lambda: "Kanalsteuerung" in fenster(app), FRIST, "kein Fenster 'Kanalsteuerung'")
pumpen(1.0)
# The note of a start as root comes first.
if "Hinweis" in fenster(app):
    pruefen(fenster(app)["Hinweis"])
    schliessen(app, "Hinweis", set())
kanal = fenster(app)["Kanalsteuerung"]
for t, f in fenster(app).items():
    pruefen(f)
anzeigen_pruefen(kanal)
grund = set(fenster(app))

# Every entry of every menu, but "Schließen" of "Datei", which comes last.
eintraege = []
for o in alle(kanal):
    if o.getRole() == pyatspi.ROLE_MENU_ITEM and o.childCount == 0 and o.name != "Schließen":
        eintraege.append(o)
if len(eintraege) < 8:
    fehler("nur %d Menüeinträge gefunden" % len(eintraege))
for e in eintraege:
    name = e.name
    ausloesen(e)
    alles_neue(app, grund)
    print("  über das Menü: %s" % name)

for k in ("Programm editieren", "Schrittbetrieb", "Programm starten"):
    o = knopf(kanal, k)
    if o is None:
        fehler("Knopf '%s' fehlt" % k)
    ausloesen(o)
    alles_neue(app, grund)
    print("  über den Knopf: %s" % k)

# The quit question, answered "Nein".
sch = next(o for o in alle(kanal) if o.getRole() == pyatspi.ROLE_MENU_ITEM and o.name == "Schließen")
ausloesen(sch)
alles_neue(app, grund)
if "Kanalsteuerung" not in fenster(app):
    fehler("die Kanalsteuerung ging nach 'Nein' zu")

print("Texte: %d Objekte, %d Fragen nach Text an, vor und nach einer Stelle, langsamste Antwort %.1f ms"
      % (texte.objekte, texte.fragen, texte.langsamste * 1000))
maengel += texte.maengel
if maengel:
    print("\n".join(maengel), file=sys.stderr)
    fehler("%d Bedienelemente ohne deutschen Namen oder ohne Rolle" % len(maengel))
print("%d Fenster, %d Bedienelemente: alle mit deutschem Namen und Rolle" % (len(geprueft), sum(geprueft.values())))
