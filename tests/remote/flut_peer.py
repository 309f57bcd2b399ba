#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One Modbus client pipelining FC 06 writes of holding register 0 (A0) as
fast as the program answers, on one connection, while a second connection
reads the cycle rates (input registers 2 and 3) twice a second. Both sides
of the program run automatically at 1 ms; the flood must leave each at
least half its rate (the median of the samples). Afterwards a last write
must reach the module (through the loopback it comes back as E0).

Usage: flut_peer.py PORT SECONDS
"""
import socket
import statistics
import struct
import sys
import threading
import time

PORT = int(sys.argv[1])
DAUER = float(sys.argv[2])
TIEFE = 64  # requests in flight
fehler = []


def verbinden():
    s = socket.create_connection(("127.0.0.1", PORT), timeout=5)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def lesen(s, n):
    d = b""
    while len(d) < n:
        t = s.recv(n - len(d))
        if not t:
            raise ConnectionError("die Verbindung ist zu")
        d += t
    return d


def anfrage(kennung, fkt, adr, wert):
    return struct.pack(">HHHBBHH", kennung & 0xFFFF, 0, 6, 1, fkt, adr, wert)


def register(s, kennung, adr, n):
    s.sendall(anfrage(kennung, 4, adr, n))
    kopf = lesen(s, 9)
    if kopf[7] != 4:
        raise ValueError("Ausnahme %d" % kopf[8])
    daten = lesen(s, kopf[8])
    return struct.unpack(">%dH" % n, daten)


def schreiber(ende, zahl):
    s = verbinden()
    k = 0
    offen = 0
    while time.monotonic() < ende:
        stapel = b"".join(anfrage(k + i, 6, 0, (k + i) & 0xFF) for i in range(TIEFE - offen))
        k += TIEFE - offen
        s.sendall(stapel)
        offen = TIEFE
        # Take what has come, keep the pipe full.
        antworten = lesen(s, 12 * (TIEFE // 2))
        for i in range(0, len(antworten), 12):
            if antworten[i + 7] != 6:
                fehler.append("Schreiben beantwortet mit Funktion %d" % antworten[i + 7])
                return
        offen -= TIEFE // 2
        zahl[0] += TIEFE // 2
    lesen(s, 12 * offen)
    zahl[0] += offen
    s.close()


def main():
    leser = verbinden()
    register(leser, 1, 2, 2)
    ende = time.monotonic() + DAUER
    zahl = [0]
    t = threading.Thread(target=schreiber, args=(ende, zahl))
    t0 = time.monotonic()
    t.start()
    proben = []
    time.sleep(1.0)  # the rate covers the last second
    while time.monotonic() < ende - 0.2:
        proben.append(register(leser, len(proben) + 2, 2, 2))
        time.sleep(0.5)
    t.join()
    sek = time.monotonic() - t0
    ein = statistics.median(p[0] for p in proben)
    aus = statistics.median(p[1] for p in proben)
    print("Schreibvorgänge: %.0f/s über %.1f s; Zyklen/s Median Eingang %s, Ausgang %s; kleinste %s / %s"
          % (zahl[0] / sek, sek, ein, aus, min(p[0] for p in proben), min(p[1] for p in proben)), flush=True)
    if ein < 500 or aus < 500:
        fehler.append("die Zyklen fallen unter die halbe Rate: Eingang %s, Ausgang %s" % (ein, aus))
    if zahl[0] < 1000:
        fehler.append("kaum Schreibvorgänge beantwortet: %d" % zahl[0])
    # The flood over, a write still reaches the module.
    s = verbinden()
    s.sendall(anfrage(7, 6, 0, 0xA5))
    lesen(s, 12)
    bis = time.monotonic() + 2
    e0 = None
    while time.monotonic() < bis:
        e0 = register(s, 8, 0, 1)[0]
        if e0 == 0xA5:
            break
        time.sleep(0.01)
    if e0 != 0xA5:
        fehler.append("der letzte Schreibvorgang kommt nicht an: E0 = %s" % e0)
    for f in fehler:
        print("FEHLER:", f, flush=True)
    sys.exit(1 if fehler else 0)


main()
