# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running program's accessibility tree over AT-SPI: the 32
indicators by name, as check boxes with their values and one German
action, then switches output bit A0.3 through its action and waits for
its checked state and the announcement, and sets an interval scroll bar.
Last, a name field of 49 characters takes a key from the keyboard: the
too-long message comes in the real message box, and once it is confirmed
the key is in the field."""
import re
import subprocess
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


def hinweis(app):
    try:
        for i in range(app.childCount):
            o = app.getChildAtIndex(i)
            if o is not None and o.name == "Hinweis" and o.getState().contains(pyatspi.STATE_SHOWING):
                return o
    except GLib.Error:
        pass
    return None


def bestaetigen(box):
    """Presses the box's OK button through its action."""
    ok = next((o for o in alle(box) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON), None)
    if ok is None:
        fehler("der Hinweis hat keinen Knopf")
    ok.queryAction().doAction(0)


app = warten(programm, FRIST, "das Programm meldet sich nicht am Zugangsbus an")
kanal = warten(lambda: fenster(app), FRIST, "kein Fenster 'Kanalsteuerung' im Baum")
# Started as root, the program says so first.
time.sleep(1.0)
if hinweis(app) is not None:
    bestaetigen(hinweis(app))
    warten(lambda: hinweis(app) is None, 10, "der Hinweis beim Start geht nicht zu")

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
scr = next((o for o in alle(kanal) if (o.name or "").startswith("Zeitintervall Ausgangskanäle")), None)
if scr is None:
    fehler("Bildlaufleiste 'Zeitintervall Ausgangskanäle' fehlt")
scr.queryValue().currentValue = 250
warten(lambda: scr.queryValue().currentValue == 250 and scr.name == "Zeitintervall Ausgangskanäle 250 ms", 10,
       lambda: "Zeitintervall sagt nicht 'Zeitintervall Ausgangskanäle 250 ms': %s" % scr.name)
print("32 Anzeigen mit Namen, Wert und deutscher Aktion; A0.3 über '%s' geschaltet, gemeldet: %s" % (namen[0], sorted(set(gemeldet))))

# The key that makes a name too long: the message, and the key kept.
feld = next((o for o in alle(kanal) if o.name == "A1.6 Name"), None)
if feld is None:
    fehler("Namensfeld 'A1.6 Name' fehlt")
lang = "Motor " + "x" * 43
feld.queryEditableText().setTextContents(lang)
feld.queryComponent().grabFocus()
warten(lambda: feld.getState().contains(pyatspi.STATE_FOCUSED), 10, "A1.6 Name bekommt den Fokus nicht")
warten(lambda: feld.queryText().getText(0, -1) == lang, 10, "A1.6 Name hält die 49 Zeichen nicht")
subprocess.run(["xdotool", "key", "Z"], check=True)
box = warten(lambda: hinweis(app), 10, "keine Meldung 'zu lang' nach dem 50. Zeichen")
meldung = " ".join(o.name or "" for o in alle(box) if o.getRole() == pyatspi.ROLE_LABEL)
if "ist zu lang!" not in meldung or lang not in meldung:
    fehler("die Meldung sagt: %r" % meldung)
bestaetigen(box)
warten(lambda: hinweis(app) is None, 10, "die Meldung geht nicht zu")
warten(lambda: feld.queryText().getText(0, -1) == lang + "Z", 10,
       lambda: "nach der Meldung hält das Feld %r statt der 49 Zeichen und 'Z'" % feld.queryText().getText(0, -1))
print("50. Zeichen: Meldung im echten Meldungsfenster, danach steht das 'Z' im Feld")
