#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""pymodbus, with its default settings, as a master that falls silent: the
program runs headless with --waechter=MS and a safe state of A0=00,
A1=----0101. The master writes A0/A1, keeps polling past the watchdog time
(so nothing falls), then stops talking; a second connection watches the
holding registers and sees them fall to the safe state after the watchdog
time. Then the mode "only writes retrigger", and the registers' limits.

Usage: waechter_peer.py PORT MS
"""
import sys
import time

from pymodbus.client import ModbusTcpClient
from pymodbus.pdu import ExceptionResponse

PORT = int(sys.argv[1])
MS = int(sys.argv[2])
fehler = []


def pruefe(bedingung, text):
    if not bedingung:
        fehler.append(text)
        print("FEHLER:", text, flush=True)


def kunde():
    c = ModbusTcpClient("127.0.0.1", port=PORT)
    pruefe(c.connect(), "keine Verbindung")
    return c


def hr(c, adr, n):
    r = c.read_holding_registers(adr, count=n, slave=1)
    pruefe(not r.isError(), f"Holding Register {adr} lesen: {r}")
    return r.registers if not r.isError() else None


def zustand(c):
    r = c.read_input_registers(6, count=1, slave=1)
    pruefe(not r.isError(), f"Input Register 6 lesen: {r}")
    return r.registers[0] if not r.isError() else None


def faellt(beobachter, seit):
    """Polls A0/A1 until they show the safe state; the time it took in ms."""
    while time.monotonic() - seit < 10 * MS / 1000 + 5:
        if hr(beobachter, 0, 2) == [0x00, 0xA5]:
            return (time.monotonic() - seit) * 1000
        time.sleep(0.005)
    return None


master, beobachter = kunde(), kunde()
pruefe(hr(master, 3, 2) == [MS, 0], f"Wächterzeit und Art: {hr(master, 3, 2)}")
pruefe(zustand(beobachter) == 1, "vor dem ersten Schreiben nicht „wartet“")

# Armed by the first write; the master's reads keep it alive for 3 watchdog times.
pruefe(not master.write_registers(0, [0xFF, 0xAA], slave=1).isError(), "A0/A1 schreiben")
pruefe(zustand(beobachter) == 2, "nach dem Schreiben nicht scharf")
ende = time.monotonic() + 3 * MS / 1000
while time.monotonic() < ende:
    pruefe(hr(master, 0, 2) == [0xFF, 0xAA], "der Wächter fällt, obwohl der Master fragt")
    still = time.monotonic()  # the master's last request was answered by now
    time.sleep(MS / 5000)
# The other connection's reads never retrigger it.
dauer = faellt(beobachter, still)
pruefe(dauer is not None, "A0/A1 fallen nicht in den sicheren Zustand")
if dauer is not None:
    print(f"schweigender Master: sicherer Zustand nach {dauer:.0f} ms (Wächter {MS} ms)", flush=True)
    pruefe(dauer >= MS - 20, f"zu früh gefallen: {dauer:.0f} ms")
pruefe(zustand(beobachter) == 3, "Zustand nicht „abgelaufen“")

# The next write arms it again; with "only writes", reads do not keep it alive.
pruefe(not master.write_register(4, 1, slave=1).isError(), "Art 1 setzen")
pruefe(not master.write_registers(0, [0x12, 0x34], slave=1).isError(), "erneut schreiben")
pruefe(zustand(beobachter) == 2, "nicht wieder scharf")
seit = time.monotonic()  # the write was answered by now
ende = seit + 3 * MS / 1000
gefallen = None
while time.monotonic() < ende and gefallen is None:
    if hr(master, 0, 2) == [0x00, 0x35]:
        gefallen = (time.monotonic() - seit) * 1000
    time.sleep(0.005)
pruefe(gefallen is not None, "„nur Schreiben“: Lesen hält den Wächter am Leben")
if gefallen is not None:
    print(f"nur Schreiben: sicherer Zustand nach {gefallen:.0f} ms trotz Lesens", flush=True)
    pruefe(gefallen >= MS - 20, f"zu früh gefallen: {gefallen:.0f} ms")

# Limits: outside 100..60000 answers 03 and changes nothing; 0 turns it off.
for falsch in (99, 60001):
    r = master.write_register(3, falsch, slave=1)
    pruefe(isinstance(r, ExceptionResponse) and r.exception_code == 3, f"Wächterzeit {falsch}: {r}")
pruefe(hr(master, 3, 1) == [MS], "eine abgelehnte Zeit hat den Wächter verstellt")
pruefe(not master.write_register(3, 0, slave=1).isError(), "Wächter aus")
pruefe(zustand(beobachter) == 0, "Wächter nicht aus")
pruefe(not master.write_register(3, MS, slave=1).isError(), "Wächter wieder an")
pruefe(not master.write_register(4, 0, slave=1).isError(), "Art 0")
master.close()
beobachter.close()
print("FERTIG" if not fehler else f"{len(fehler)} Fehler", flush=True)
sys.exit(1 if fehler else 0)
