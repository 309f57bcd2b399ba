#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A 1 kHz MQTT command flood on one headless instance (simulated module in
loopback, both sides automatic at 1 ms): A0/set and A1/set toggled between 0
and 255, each 1,000 times a second (QoS 1), for S seconds, while the
instance's published cycle rates (zyklen/ein, zyklen/aus, once a second) are
recorded. Prints the medians, the smallest values and the instance's CPU.

  mqtt_flut.py PROGRAMM [--sekunden S] [--hz N]"""
import argparse
import atexit
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "mqtt"))
from broker import Broker  # noqa: E402
import paho.mqtt.client as mqtt  # noqa: E402

ap = argparse.ArgumentParser()
ap.add_argument("programm")
ap.add_argument("--sekunden", type=float, default=10)
ap.add_argument("--hz", type=int, default=1000)
arg = ap.parse_args()

TMP = tempfile.mkdtemp(prefix="mqtt-flut-")
atexit.register(shutil.rmtree, TMP, True)
TAKT = os.sysconf("SC_CLK_TCK")
broker = Broker("plain", extra="max_queued_messages 100000\nmax_inflight_messages 0\n")
broker.starten()

ini = os.path.join(TMP, "BETRIEB.INI")
with open(ini, "wb") as f:
    for z in ["[Adresse der parallelen Schnittstelle]", "0378", None,
              "[Automatikbetrieb für den Eingangskanal]", "1", None,
              "[Automatikbetrieb für den Ausgangskanal]", "1", None,
              "[Zeitintervall Eingangskanal Automatik]", "1", None,
              "[Zeitintervall Ausgangskanal Automatik]", "1", None, None]:
        f.write((z.ljust(48) if z is not None else "").encode("cp1252") + b"\r\n")

log = open(os.path.join(TMP, "app.log"), "wb")
app = subprocess.Popen([arg.programm, "--headless", "--simulate=loopback", "--mqtt=" + broker.url(),
                        "--mqtt-name=flut", f"--settings={ini}", "--mqtt-discovery=nein"],
                       stdout=log, stderr=subprocess.STDOUT, env=dict(os.environ, XDG_RUNTIME_DIR=TMP))


def ende(code, text=None):
    if text:
        print("FEHLER:", text, file=sys.stderr)
        with open(os.path.join(TMP, "app.log"), "rb") as f:
            print(f.read().decode(errors="replace")[-2000:], file=sys.stderr)
    if app.poll() is None:
        app.send_signal(signal.SIGTERM)
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
    broker.stoppen()
    sys.exit(code)


W = "yrn-win/flut"
proben = {"ein": [], "aus": []}
bereit = threading.Event()


def nachricht(c, u, m):
    if m.topic == W + "/status" and m.payload == b"online":
        bereit.set()
    for s in ("ein", "aus"):
        if m.topic == f"{W}/zyklen/{s}" and messen.is_set():
            proben[s].append(float(m.payload))


messen = threading.Event()
sub = mqtt.Client(client_id="flut-sub")
sub.on_message = nachricht
sub.connect("127.0.0.1", broker.port, 60)
sub.subscribe(W + "/#", 0)
sub.loop_start()
if not bereit.wait(20):
    ende(1, "das Programm meldet sich nicht beim Broker")
time.sleep(1.5)

pub = mqtt.Client(client_id="flut-pub")
pub.max_inflight_messages_set(0)
pub.connect("127.0.0.1", broker.port, 60)
pub.loop_start()


def cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        teile = f.read().rsplit(")", 1)[1].split()
    return (int(teile[11]) + int(teile[12])) / TAKT


c0, t0 = cpu(app.pid), time.monotonic()
messen.set()
schritt = 1.0 / arg.hz
n = 0
naechst = t0
while time.monotonic() - t0 < arg.sekunden:
    w = b"255" if n % 2 == 0 else b"0"
    pub.publish(W + "/A0/set", w, qos=1)
    pub.publish(W + "/A1/set", w, qos=1)
    n += 1
    naechst += schritt
    rest = naechst - time.monotonic()
    if rest > 0:
        time.sleep(rest)
sek = time.monotonic() - t0
c1 = cpu(app.pid)
messen.clear()
if app.poll() is not None:
    ende(1, "das Programm lief nicht bis zum Ende")
if len(proben["ein"]) < 3:
    ende(1, "zu wenige Raten gemeldet: %s" % proben)
print("Befehle: %.0f/s je Kanal über %.1f s; Zyklen/s Median Eingang %.0f, Ausgang %.0f; kleinste %.0f / %.0f; "
      "CPU des Programms %.1f %% eines Kerns"
      % (n / sek, sek, statistics.median(proben["ein"]), statistics.median(proben["aus"]),
         min(proben["ein"]), min(proben["aus"]), 100 * (c1 - c0) / sek))
ende(0)
