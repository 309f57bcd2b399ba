# SPDX-License-Identifier: GPL-3.0-or-later
"""What the AT-SPI tests share: failing with a message, waiting while the
bus's events are delivered, and finding the program on the desktop."""
import sys
import time

import pyatspi
from gi.repository import GLib


def fehler(text):
    print("FEHLER: " + text, file=sys.stderr)
    sys.exit(1)


def pumpen(sekunden=0.0):
    """Delivers the bus's pending events, for at least the given time."""
    ende = time.monotonic() + sekunden
    kontext = GLib.MainContext.default()
    while True:
        while kontext.iteration(False):
            pass
        if time.monotonic() >= ende:
            return
        time.sleep(0.05)


def warten(bedingung, sekunden, was):
    """Waits until bedingung() gives something true and returns it. An
    element that goes away while it is asked counts as not yet; was names
    what did not happen (a text, or a function giving one)."""
    ende = time.monotonic() + sekunden
    letzter = None
    while time.monotonic() < ende:
        pumpen()
        try:
            wert = bedingung()
        except (GLib.Error, AttributeError, TypeError) as e:
            wert, letzter = None, e
        if wert:
            return wert
        time.sleep(0.1)
    text = was() if callable(was) else was
    fehler(text if letzter is None else "%s (%s)" % (text, letzter))


def programm():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "yrn-win":
            return app
    return None


# The kinds of text boundaries a screen reader asks for.
GRENZEN = ("CHAR", "WORD_START", "WORD_END", "SENTENCE_START", "SENTENCE_END", "LINE_START", "LINE_END")
# An answer slower than this is asked once more before it counts: on a
# loaded machine one call may wait for the scheduler.
ANTWORT_S = 0.1


class TextFragen:
    """Asks a text object for the text at, before and after every offset
    from 0 to its length (and one past it), in every kind of boundary, as
    a screen reader does when the caret moves by character, word or line.
    Texts longer than LANG are asked at their first and last 100 offsets
    and every 37th between. Records the slowest answer and every answer
    that stays slower than ANTWORT_S when asked again."""
    LANG = 400

    def __init__(self):
        self.fragen = 0
        self.objekte = 0
        self.langsamste = 0.0
        self.maengel = []

    def _frage(self, f, *args):
        t0 = time.monotonic()
        f(*args)
        dauer = time.monotonic() - t0
        if dauer > ANTWORT_S:
            t0 = time.monotonic()
            f(*args)
            dauer = min(dauer, time.monotonic() - t0)
        self.fragen += 1
        self.langsamste = max(self.langsamste, dauer)
        return dauer

    def objekt(self, o, wo):
        try:
            text = o.queryText()
        except NotImplementedError:
            return
        n = text.characterCount
        if n < self.LANG:
            orte = range(n + 2)
        else:
            orte = sorted(set(range(100)) | set(range(n - 100, n + 2)) | set(range(100, n - 100, 37)))
        self.objekte += 1
        for art in GRENZEN:
            grenze = getattr(pyatspi, "TEXT_BOUNDARY_" + art)
            for pos in orte:
                for f in (text.getTextAtOffset, text.getTextBeforeOffset, text.getTextAfterOffset):
                    try:
                        dauer = self._frage(f, pos, grenze)
                    except GLib.Error as e:
                        # A call that does not come back has hung the program.
                        fehler("%s: %s(%d, %s) antwortet nicht: %s" % (wo, f.__name__, pos, art, e))
                    if dauer > ANTWORT_S:
                        self.maengel.append("%s: %s(%d, %s) braucht %.0f ms" % (wo, f.__name__, pos, art,
                                                                              dauer * 1000))
