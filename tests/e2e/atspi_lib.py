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
