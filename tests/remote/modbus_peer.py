#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""pymodbus against the real program: every table, bit by bit, every
exception code, 16 clients at once, then bad input (malformed MBAP headers,
10 MB of random bytes, 1,000 connects and drops, a silent client) while a
good client must keep getting answers. Prints the RSS before and after.

Usage: modbus_peer.py PORT PID [laufend]
The program runs with --simulate=loopback. "laufend": its input side runs
automatically, so a read returns the last cycle's inputs and a written value
shows within a few cycles; otherwise at once, in the answer to the next read.
"""
import os
import socket
import struct
import sys
import threading
import time

from pymodbus.client import ModbusTcpClient
from pymodbus.pdu import ExceptionResponse

PORT = int(sys.argv[1])
PID = int(sys.argv[2])
LAUFEND = len(sys.argv) > 3 and sys.argv[3] == "laufend"
UNIT = 1
fehler = []


def eingaenge(anfrage, passt):
    """An input read; with a running input side, repeated until it fits (1 s)."""
    ende = time.monotonic() + (1.0 if LAUFEND else 0)
    while True:
        r = anfrage()
        if (not r.isError() and passt(r)) or time.monotonic() >= ende:
            return r
        time.sleep(0.002)


def pruefe(bedingung, text):
    if not bedingung:
        fehler.append(text)
        print("FEHLER:", text, flush=True)


def kunde():
    c = ModbusTcpClient("127.0.0.1", port=PORT, timeout=3, retries=0)
    pruefe(c.connect(), "keine Verbindung")
    return c


def bits(wert, n=16):
    return [bool((wert >> i) & 1) for i in range(n)]


def ausnahme(antwort):
    return antwort.exception_code if isinstance(antwort, ExceptionResponse) else None


def rss_kb():
    with open(f"/proc/{PID}/status") as f:
        for z in f:
            if z.startswith("VmRSS:"):
                return int(z.split()[1])
    return -1


def tabellen(c):
    pruefe(not c.write_registers(0, [0x5A, 0xC3], slave=UNIT).isError(), "A0/A1 schreiben")
    r = eingaenge(lambda: c.read_input_registers(0, count=2, slave=UNIT), lambda r: r.registers == [0x5A, 0xC3])
    pruefe(not r.isError() and r.registers == [0x5A, 0xC3], f"E0/E1 zurück: {r}")
    r = c.read_holding_registers(0, count=2, slave=UNIT)
    pruefe(not r.isError() and r.registers == [0x5A, 0xC3], f"A0/A1 lesen: {r}")
    r = c.read_coils(0, count=16, slave=UNIT)
    pruefe(not r.isError() and r.bits[:16] == bits(0xC35A), f"Coils: {r}")
    r = c.read_discrete_inputs(0, count=16, slave=UNIT)
    pruefe(not r.isError() and r.bits[:16] == bits(0xC35A), f"Discrete Inputs: {r}")
    r = c.read_input_registers(2, count=2, slave=UNIT)
    pruefe(not r.isError() and (r.registers[0] > 0) == LAUFEND and r.registers[1] == 0, f"Zyklusraten: {r}")


def bitweise(c):
    c.write_registers(0, [0, 0], slave=UNIT)
    for i in range(16):
        pruefe(not c.write_coil(i, True, slave=UNIT).isError(), f"Coil {i} setzen")
        r = eingaenge(lambda: c.read_discrete_inputs(0, count=16, slave=UNIT), lambda r: r.bits[:16] == bits(1 << i))
        pruefe(not r.isError() and r.bits[:16] == bits(1 << i), f"Eingang {i} allein: {r}")
        r = c.read_coils(0, count=16, slave=UNIT)
        pruefe(not r.isError() and r.bits[:16] == bits(1 << i), f"Coil {i} allein: {r}")
        pruefe(not c.write_coil(i, False, slave=UNIT).isError(), f"Coil {i} löschen")
        r = eingaenge(lambda: c.read_discrete_inputs(i, count=1, slave=UNIT), lambda r: not r.bits[0])
        pruefe(not r.isError() and not r.bits[0], f"Eingang {i} wieder 0: {r}")
    # Several coils in one request, across the two bytes.
    c.write_coils(4, [True, False, True, True, False, False, True, True], slave=UNIT)
    r = eingaenge(lambda: c.read_input_registers(0, count=2, slave=UNIT), lambda r: r.registers == [0xD0, 0x0C])
    pruefe(not r.isError() and r.registers == [0xD0, 0x0C], f"Coils 4..11: {r}")


def ausnahmen(c):
    faelle = [
        ("Coil 16", lambda: c.read_coils(16, count=1, slave=UNIT), 2),
        ("Discrete Inputs 15..16", lambda: c.read_discrete_inputs(15, count=2, slave=UNIT), 2),
        ("Holding Register 5", lambda: c.read_holding_registers(5, count=1, slave=UNIT), 2),
        ("Befehl 5", lambda: c.write_register(2, 5, slave=UNIT), 3),
        ("Input Register 7", lambda: c.read_input_registers(7, count=1, slave=UNIT), 2),
        ("Wächter ohne sicheren Zustand", lambda: c.write_register(3, 1000, slave=UNIT), 4),
        ("Coil 16 schreiben", lambda: c.write_coil(16, True, slave=UNIT), 2),
        ("Register 256", lambda: c.write_register(0, 256, slave=UNIT), 3),
        ("Register 300 im Block", lambda: c.write_registers(0, [1, 300], slave=UNIT), 3),
        ("Exception Status", lambda: c.read_exception_status(slave=UNIT), 1),
        ("Diagnose", lambda: c.diag_query_data([0x1234], slave=UNIT), 1),
    ]
    c.write_registers(0, [0x11, 0x22], slave=UNIT)
    for name, anfrage, code in faelle:
        pruefe(ausnahme(anfrage()) == code, f"{name}: Ausnahme {code} erwartet")
    # pymodbus 3.0.0rc1 frames these two wrongly, so they go raw.
    for name, pdu in (("Lesen/Schreiben", "17000000010000000102 0001"), ("Maskiert schreiben", "16000000ff0000")):
        pdu = bytes.fromhex(pdu.replace(" ", ""))
        antwort = roh(mbap(9, 0, len(pdu) + 1, UNIT, pdu))
        pruefe(antwort[7:] == bytes([pdu[0] | 0x80, 1]), f"{name}: Ausnahme 1 erwartet, {antwort!r}")
    r = c.read_holding_registers(0, count=2, slave=UNIT)
    pruefe(r.registers == [0x11, 0x22], f"abgelehnte Schreibvorgänge ändern nichts: {r}")


def sechzehn():
    c = kunde()
    c.write_registers(0, [0xA5, 0x3C], slave=UNIT)
    eingaenge(lambda: c.read_input_registers(0, count=2, slave=UNIT), lambda r: r.registers == [0xA5, 0x3C])
    c.close()
    start = threading.Barrier(16)
    ergebnisse = []

    def lauf():
        k = kunde()
        start.wait()
        gut = 0
        for _ in range(100):
            r = k.read_discrete_inputs(0, count=16, slave=UNIT)
            gut += (not r.isError()) and r.bits[:16] == bits(0x3CA5)
        k.close()
        ergebnisse.append(gut)

    t = [threading.Thread(target=lauf) for _ in range(16)]
    for x in t:
        x.start()
    for x in t:
        x.join()
    pruefe(ergebnisse == [100] * 16, f"16 Clients gleichzeitig: {ergebnisse}")


def roh(daten, warten=0.3):
    """Sends bytes on a fresh connection; returns what came back."""
    s = socket.create_connection(("127.0.0.1", PORT), timeout=warten)
    try:
        s.sendall(daten)
        zurueck = b""
        while True:
            try:
                teil = s.recv(4096)
            except (socket.timeout, ConnectionResetError):
                break
            if not teil:
                break
            zurueck += teil
        return zurueck
    finally:
        s.close()


def mbap(tid, pid, laenge, unit, pdu):
    return struct.pack(">HHHB", tid, pid, laenge, unit) + pdu


def antwortet(c, text):
    r = c.read_input_registers(0, count=2, slave=UNIT)
    pruefe(not r.isError(), f"keine Antwort mehr nach: {text}")


def schlechte_eingaben():
    gut = kunde()
    gut.write_registers(0, [0x5A, 0xC3], slave=UNIT)
    stumm = socket.create_connection(("127.0.0.1", PORT))  # says nothing, stays open
    lesen = b"\x04\x00\x00\x00\x02"
    for _ in range(50):  # warm up: every allocation the server needs in normal use
        gut.read_input_registers(0, count=2, slave=UNIT)
    vorher = rss_kb()

    antwort = roh(mbap(1, 0, 6, UNIT, lesen))
    pruefe(antwort[7:9] == b"\x04\x04", f"gültiges MBAP roh: {antwort!r}")
    faelle = {
        "falsche Protokollkennung": mbap(2, 1, 6, UNIT, lesen),
        "Länge kürzer als der Rahmen": mbap(3, 0, 3, UNIT, lesen),
        "Länge länger als der Rahmen": mbap(4, 0, 200, UNIT, lesen),
        "Länge 0": mbap(5, 0, 0, UNIT, b""),
        "Länge 1, kein Funktionscode": mbap(6, 0, 1, UNIT, b""),
        "Länge 65535": mbap(7, 0, 0xFFFF, UNIT, lesen),
        "halber Kopf": b"\x00\x08\x00",
    }
    for name, daten in faelle.items():
        roh(daten)
        antwortet(gut, name)

    # 10 MB of random bytes while the good client keeps reading.
    laeuft = True
    antworten = [0, 0]

    def abfragen():
        k = kunde()
        while laeuft:
            r = k.read_input_registers(0, count=2, slave=UNIT)
            antworten[0 if not r.isError() else 1] += 1
        k.close()

    t = threading.Thread(target=abfragen)
    t.start()
    zufall = os.urandom(10 * 1024 * 1024)
    gesendet = 0
    while gesendet < len(zufall):
        try:
            s = socket.create_connection(("127.0.0.1", PORT))
            while gesendet < len(zufall):
                gesendet += s.send(zufall[gesendet:gesendet + 65536])
            s.close()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the server dropped the garbage; go on with a new connection
    laeuft = False
    t.join()
    pruefe(antworten[0] > 0 and antworten[1] == 0, f"Antworten während 10 MB Zufall: {antworten}")
    antwortet(gut, "10 MB Zufall")

    # 1,000 connects and drops, half of them mid-frame.
    abgewiesen = 0
    for i in range(1000):
        s = socket.create_connection(("127.0.0.1", PORT))
        try:
            if i % 2:
                s.send(mbap(i, 0, 6, UNIT, lesen)[:9])
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))  # reset, not FIN
        except (BrokenPipeError, ConnectionResetError):
            abgewiesen += 1  # the server may refuse a burst beyond its connection limit
        s.close()
    print(f"1.000 Verbindungen, {abgewiesen} abgewiesen", flush=True)
    # Where the burst filled all places at once (a slow machine), each
    # newcomer displaced the connection silent longest: the idle good
    # client among them. The server must answer whoever comes next.
    gut.close()
    gut = kunde()
    antwortet(gut, "1.000 Verbindungen und Abbrüche")
    stumm.close()

    # Let the server finish closing what was dropped, then measure again.
    for _ in range(50):
        gut.read_input_registers(0, count=2, slave=UNIT)
        time.sleep(0.02)
    nachher = rss_kb()
    print(f"RSS vorher {vorher} kB, nachher {nachher} kB", flush=True)
    # AddressSanitizer holds freed memory back on purpose: no figure there.
    with open(f"/proc/{PID}/maps") as f:
        asan = "libasan" in f.read()
    if not asan:
        pruefe(nachher - vorher < 4096, f"Speicher wächst: {vorher} -> {nachher} kB")
    gut.close()


def einheiten(c):
    """pymodbus's own default unit id (0), and the ids TCP tools use."""
    c.write_registers(0, [0x42, 0x24], slave=UNIT)
    r = c.read_holding_registers(0, count=2)
    pruefe(not r.isError() and r.registers == [0x42, 0x24], f"Standard-Geräteadresse von pymodbus: {r}")
    for unit in (0, 17, 247, 255):
        antwort = roh(mbap(30 + unit, 0, 6, unit, b"\x03\x00\x00\x00\x02"))
        pruefe(antwort[6:9] == bytes([unit, 3, 4]), f"Geräteadresse {unit}: {antwort!r}")


c = kunde()
einheiten(c)
tabellen(c)
bitweise(c)
ausnahmen(c)
c.close()
sechzehn()
schlechte_eingaben()
print("pymodbus:", "FEHLER" if fehler else "alles bestanden", flush=True)
sys.exit(1 if fehler else 0)
