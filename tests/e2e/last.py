# SPDX-License-Identifier: GPL-3.0-or-later
"""The load of the screen-reader test: a Modbus TCP client switches all 16
outputs (coils 0..15) on and off every 100 ms for the given seconds, while
an AT-SPI listener counts the program's events. Prints the events per
second over the load, and the time the load ended (monotonic clock,
seconds) to the file given third."""
import socket
import struct
import sys
import time

import pyatspi
from gi.repository import GLib

port, sekunden, ende_datei = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
zahl = {"n": 0}
arten = {}


def zaehlen(ereignis):
    try:
        app = ereignis.host_application
        if app is None or app.name != "yrn-win":
            return
    except Exception:
        return
    zahl["n"] += 1
    art = ":".join(ereignis.type.split(":")[:2])
    arten[art] = arten.get(art, 0) + 1


pyatspi.Registry.registerEventListener(zaehlen, "object:state-changed", "object:property-change",
                                       "object:text-changed", "object:children-changed",
                                       "object:value-changed")
kontext = GLib.MainContext.default()
verbindung = socket.create_connection(("127.0.0.1", port), timeout=5)
kennung = 0


def spulen(wert):
    """Write Multiple Coils: 16 coils from address 0."""
    global kennung
    kennung = (kennung + 1) & 0xFFFF
    pdu = struct.pack(">BHHB", 0x0F, 0, 16, 2) + struct.pack("<H", wert)
    verbindung.sendall(struct.pack(">HHHB", kennung, 0, len(pdu) + 1, 1) + pdu)
    antwort = verbindung.recv(260)
    if len(antwort) < 8 or antwort[7] != 0x0F:
        sys.exit("Modbus-Antwort %r" % antwort)


# A moment to let the listener reach the program.
ende = time.monotonic() + 0.5
while time.monotonic() < ende:
    kontext.iteration(False)
    time.sleep(0.01)
zahl["n"] = 0
arten.clear()
start = time.monotonic()
naechst = start
an = False
while time.monotonic() - start < sekunden:
    if time.monotonic() >= naechst:
        an = not an
        spulen(0xFFFF if an else 0)
        naechst += 0.1
    while kontext.iteration(False):
        pass
    time.sleep(0.005)
spulen(0)
dauer = time.monotonic() - start
with open(ende_datei, "w", encoding="utf-8") as f:
    f.write("%.3f\n" % time.monotonic())
# Events still on their way.
ende = time.monotonic() + 1.0
while time.monotonic() < ende:
    kontext.iteration(False)
    time.sleep(0.01)
print("Last: 16 Ausgänge alle 100 ms für %.1f s, %d Ereignisse des Programms, %.0f je Sekunde (%s)"
      % (dauer, zahl["n"], zahl["n"] / dauer, ", ".join("%s %d" % kv for kv in sorted(arten.items()))))
