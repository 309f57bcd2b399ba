#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The communication watchdog on MQTT, with Debian's mosquitto at its
defaults: the real program (headless, loopback module) switches A0 by an
MQTT command; the broker is then killed, and after the watchdog time the
outputs are the safe state (read back over Modbus); when the broker is
back, …/waechter says "abgelaufen" until the next command.

  waechter_e2e.py PROGRAMM"""
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from broker import Broker  # noqa: E402

programm = sys.argv[1]
WAECHTER_MS = 800
broker = Broker("plain")
broker.starten()
log = tempfile.NamedTemporaryFile(prefix="waechter-", suffix=".log", delete=False)
p = subprocess.Popen([programm, "--headless", "--simulate=loopback", "--modbus=127.0.0.1:0",
                      f"--mqtt={broker.url()}", "--mqtt-name=waechter", "--sicherer-zustand=A0=00,A1=00",
                      f"--waechter={WAECHTER_MS}"], stdout=log, stderr=subprocess.STDOUT)


def ausgabe():
    with open(log.name, encoding="utf-8", errors="replace") as f:
        return f.read()


def fehler(text):
    p.kill()
    print("FEHLER:", text, "\n--- Programm:\n" + ausgabe() + "\n--- Broker:\n" + broker.log(), file=sys.stderr)
    sys.exit(1)


def warten(bedingung, sekunden, was):
    ende = time.monotonic() + sekunden
    while time.monotonic() < ende:
        w = bedingung()
        if w:
            return w
        time.sleep(0.05)
    fehler(was)


def modbus_port():
    for z in ausgabe().splitlines():
        if "Modbus-Server auf 127.0.0.1:" in z:
            return int(z.split("127.0.0.1:")[1].split()[0].rstrip(",)"))
    return None


def holding(port):
    """Holding registers 0 and 1: A0 and A1 as the model has them."""
    with socket.create_connection(("127.0.0.1", port), timeout=2) as s:
        s.sendall(struct.pack(">HHHBBHH", 1, 0, 6, 1, 3, 0, 2))
        a = s.recv(64)
    return struct.unpack(">HH", a[9:13])


def sub(thema, sekunden=3):
    """The retained value of a topic, as mosquitto_sub reads it."""
    r = subprocess.run(["mosquitto_sub", *broker.cli_args(), "-t", thema, "-C", "1", "-W", str(sekunden)],
                       capture_output=True, text=True)
    return r.stdout.strip()


def pub(thema, nutz):
    subprocess.run(["mosquitto_pub", *broker.cli_args(), "-q", "1", "-t", thema, "-m", nutz], check=True)


port = warten(modbus_port, 20, "kein Modbus-Server")
warten(lambda: sub("yrn-win/waechter/waechter") == "scharf", 20, "…/waechter sagt nicht „scharf“")
pub("yrn-win/waechter/A0/set", "255")
warten(lambda: holding(port)[0] == 0xFF, 10, "der Befehl A0 = 255 kommt nicht an")

# The broker goes away for good (SIGKILL, no goodbye): the outputs hold
# for the watchdog time, then fall to the safe state.
port_broker = broker.port
broker.stoppen(signal.SIGKILL)
weg = time.monotonic()
time.sleep(WAECHTER_MS / 1000 * 0.5)
if holding(port)[0] != 0xFF:
    fehler("die Ausgänge fallen vor der Wächterzeit")
warten(lambda: holding(port)[0] == 0, 10, "die Ausgänge fallen nicht in den sicheren Zustand")
nach = (time.monotonic() - weg) * 1000
if "sicherer Zustand ausgegeben" not in ausgabe():
    fehler("keine Meldung des Wächters")
print(f"Broker weg: sicherer Zustand nach {nach:.0f} ms (Wächter {WAECHTER_MS} ms)")

# The broker back on its port: the program logs in again and says so.
broker.starten(port_broker)
warten(lambda: sub("yrn-win/waechter/waechter") == "abgelaufen", 30, "…/waechter sagt nicht „abgelaufen“")
pub("yrn-win/waechter/A0/set", "15")
warten(lambda: holding(port)[0] == 0x0F, 10, "nach der Rückkehr schaltet kein Befehl")
warten(lambda: sub("yrn-win/waechter/waechter") == "scharf", 10, "der nächste Befehl schaltet den Wächter nicht scharf")
print("Broker zurück: …/waechter „abgelaufen“, der nächste Befehl schaltet, Wächter wieder scharf")
p.send_signal(signal.SIGTERM)
p.wait(10)
broker.stoppen()
