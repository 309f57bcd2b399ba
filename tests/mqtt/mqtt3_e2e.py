#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program against a broker that knows MQTT 3.1.1 only (a stand-in
written here: it answers an MQTT 5 CONNECT with "unacceptable protocol
version", as the 3.1.1 standard says): the program says so, logs in with
3.1.1 and subscribes with plain QoS bytes (no MQTT 5 options, which a 3.1.1
broker takes for a protocol violation).

  mqtt3_e2e.py PROGRAMM"""
import socket
import subprocess
import sys
import time

programm = sys.argv[1]
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
s.settimeout(20)
port = s.getsockname()[1]
p = subprocess.Popen([programm, "--simulate", "--headless", f"--mqtt=mqtt://127.0.0.1:{port}", "--mqtt-name=v3"],
                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def fehler(text):
    p.kill()
    print("FEHLER:", text, "\n--- Programm:\n", p.communicate()[0].decode(errors="replace"), file=sys.stderr)
    sys.exit(1)


def pakete(c, sekunden):
    """The packets the client sends within sekunden: (type byte, body)."""
    c.settimeout(0.2)
    buf, ende = b"", time.monotonic() + sekunden
    while time.monotonic() < ende:
        try:
            x = c.recv(65536)
        except socket.timeout:
            continue
        if not x:
            break
        buf += x
    i, aus = 0, []
    while i < len(buf):
        laenge, m, j = 0, 1, i + 1
        while j < len(buf):
            b = buf[j]
            laenge += (b & 127) * m
            m *= 128
            j += 1
            if b < 128:
                break
        aus.append((buf[i], buf[j:j + laenge]))
        i = j + laenge
    return aus


ebenen = []
for versuch in range(2):
    try:
        c, _ = s.accept()
    except socket.timeout:
        fehler("keine Verbindung")
    (typ, rumpf), = pakete(c, 1.0)[:1] or [(0, b"")]
    if typ != 0x10:
        fehler(f"kein CONNECT: {typ:#x}")
    ebenen.append(rumpf[6])  # after 00 04 "MQTT"
    if rumpf[6] != 4:
        c.sendall(b"\x20\x02\x00\x01")  # 3.1.1: unacceptable protocol version
        c.close()
        continue
    c.sendall(b"\x20\x02\x00\x00")
    subs = [r for t, r in pakete(c, 2.0) if t == 0x82]
    c.close()
    break
if ebenen != [5, 4]:
    fehler(f"Protokollversionen {ebenen}, erwartet erst 5, dann 4")
# SUBSCRIBE: packet id, then per filter a length, the filter and one byte.
optionen = []
for r in subs:
    i = 2
    while i < len(r):
        n = r[i] << 8 | r[i + 1]
        optionen.append(r[i + 2 + n])
        i += 3 + n
if not optionen or any(o > 2 for o in optionen):
    fehler(f"SUBSCRIBE mit MQTT-5-Optionen an einen 3.1.1-Broker: {optionen}")
p.terminate()
aus = p.communicate(timeout=10)[0].decode(errors="replace")
if "kennt MQTT 5 nicht; das Programm verbindet mit MQTT 3.1.1" not in aus:
    fehler("kein Hinweis auf MQTT 3.1.1")
print(f"MQTT 5 abgelehnt, dann 3.1.1 angemeldet; {len(optionen)} Abonnements mit QoS {sorted(set(optionen))}")
