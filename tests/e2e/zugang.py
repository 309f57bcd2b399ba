# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running program's accessibility tree over AT-SPI: the 32
indicators by name, as check boxes with their values and one German
action, then switches output bit A0.3 through its action and waits for
its checked state and the announcement, and sets an interval scroll bar."""
import re
import time

import pyatspi
from gi.repository import GLib

from atspi_lib import fehler, programm, warten

FRIST = 30.0


def alle(wurzel):
    stapel = [wurzel]
    while stapel:
        o = stapel.pop()
        if o is None:
            continue
        yield o
        try:
            stapel.extend(o.getChildAtIndex(i) for i in range(o.childCount))
        except Exception:
            pass


def fenster(app):
    # The start screen comes and goes first: objects may vanish meanwhile.
    try:
        for i in range(app.childCount):
            o = app.getChildAtIndex(i)
            if o is not None and o.getRole() == pyatspi.ROLE_FRAME and o.name == "Kanalsteuerung":
                return o
    except GLib.Error:
        pass
    return None


app = warten(programm, FRIST, "das Programm meldet sich nicht am Zugangsbus an")
kanal = warten(lambda: fenster(app), FRIST, "kein Fenster 'Kanalsteuerung' im Baum")

muster = re.compile(r"^[EA][01]\.[0-7] (Eingang|Ausgang)$")
anzeigen = {}
for o in alle(kanal):
    if muster.match(o.name or ""):
        anzeigen[o.name] = o
if len(anzeigen) != 32:
    fehler("%d Anzeigen gefunden: %s" % (len(anzeigen), sorted(anzeigen)))
def angehakt(o):
    return o.getState().contains(pyatspi.STATE_CHECKED)


for name, o in anzeigen.items():
    ausgang = name.endswith("Ausgang")
    if ausgang != name.startswith("A"):
        fehler("%s: falsche Seite" % name)
    if o.getRole() != pyatspi.ROLE_CHECK_BOX:
        fehler("%s: Rolle %s statt Kontrollkästchen" % (name, o.getRoleName()))
    if angehakt(o) or o.description != "0":
        fehler("%s: angehakt %s / '%s' statt 0" % (name, angehakt(o), o.description))
    aktion = o.queryAction()
    namen = [aktion.getName(i) for i in range(aktion.nActions)]
    if namen != ["Umschalten" if ausgang else "Markieren"]:
        fehler("%s: Aktionen %s" % (name, namen))
    if o.childCount != 0:
        fehler("%s hat %d Kinder" % (name, o.childCount))
hex_a0 = next((o for o in alle(kanal) if o.name == "A0 hexadezimal"), None)
if hex_a0 is None or hex_a0.description != "00":
    fehler("Anzeige 'A0 hexadezimal' fehlt oder zeigt nicht 00")

# Announcements of A0.3 while its action switches it.
gemeldet = []
a03 = anzeigen["A0.3 Ausgang"]


def melden(ereignis):
    if ereignis.source is not None and ereignis.source.name == "A0.3 Ausgang":
        gemeldet.append(ereignis.type)


pyatspi.Registry.registerEventListener(melden, "object:state-changed:checked",
                                       "object:property-change:accessible-description")
# The program learns of the listener over the bus; give that a moment.
warten(lambda: time.sleep(0.5) or True, 5, "")
aktion = a03.queryAction()
namen = [aktion.getName(i) for i in range(aktion.nActions)]
if not namen:
    fehler("A0.3 Ausgang hat keine Aktion")
aktion.doAction(0)
warten(lambda: angehakt(a03) and a03.description == "1", 10, "A0.3 wird nicht 1")
warten(lambda: hex_a0.description == "08", 10, "A0 hexadezimal zeigt nicht 08")
warten(lambda: "object:state-changed:checked" in gemeldet, 10,
       "keine Meldung der Änderung von A0.3: %s" % gemeldet)
# The interval scroll bar takes a value and says it in ms.
scr = next((o for o in alle(kanal) if o.name == "Zeitintervall Ausgangskanäle in ms"), None)
if scr is None:
    fehler("Bildlaufleiste 'Zeitintervall Ausgangskanäle in ms' fehlt")
scr.queryValue().currentValue = 250
warten(lambda: scr.queryValue().currentValue == 250 and scr.description == "250 ms", 10,
       "Zeitintervall sagt nicht 250 ms: %s" % scr.description)
print("32 Anzeigen mit Namen, Wert und deutscher Aktion; A0.3 über '%s' geschaltet, gemeldet: %s" % (namen[0], sorted(set(gemeldet))))
