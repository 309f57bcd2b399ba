#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program against Debian's mosquitto, with paho-mqtt and the
mosquitto clients as peers: commands through the simulated module in
loopback, discovery, bad and oversized payloads, a flood, the broker killed
and restarted and stopped for 30 s, wrong logins and missing TLS.

  mqtt_peer.py plain|passwort|tls fenster|kopflos PROGRAMM
(fenster: DISPLAY names an X server of the caller's.)"""
import atexit
import json
import shutil
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from broker import Broker  # noqa: E402

art, lauf, programm = sys.argv[1:4]
TMP = tempfile.mkdtemp(prefix="mqtt-e2e-")
atexit.register(shutil.rmtree, TMP, True)
NAME = f"pruef-{art}"
W = f"yrn-win/{NAME}"
kinder = []


def fehler(text):
    print("FEHLER:", text, file=sys.stderr)
    for p, log in kinder:
        if p.poll() is None:
            p.kill()
        try:
            print(f"--- {log}:\n" + open(log, errors="replace").read()[-3000:], file=sys.stderr)
        except OSError:
            pass
    print("--- Broker:\n" + broker.log(), file=sys.stderr)
    sys.exit(1)


def warte(bed, sekunden, was):
    ende = time.monotonic() + sekunden
    while time.monotonic() < ende:
        if bed():
            return
        time.sleep(0.02)
    fehler(f"nach {sekunden} s nicht erreicht: {was}")


class Hoerer:
    """A paho client that keeps the last payload of every topic."""

    def __init__(self, b, kenn, muster):
        self.letzt, self.fehler, self.zahl = {}, [], {}
        self.lock = threading.Lock()
        self.c = b.paho(kenn)
        self.c.on_message = self._nachricht
        self.c.on_connect = lambda c, u, f, rc: [c.subscribe(m, 1) for m in muster]
        for m in muster:
            self.c.subscribe(m, 1)
        self.c.loop_start()

    def _nachricht(self, c, u, m):
        with self.lock:
            self.letzt[m.topic] = m.payload
            self.zahl[m.topic] = self.zahl.get(m.topic, 0) + 1
            if m.topic == W + "/fehler":
                self.fehler.append(m.payload.decode("utf-8", "replace"))

    def ist(self, topic, wert):
        with self.lock:
            return self.letzt.get(topic) == wert

    def ende(self):
        self.c.loop_stop()
        self.c.disconnect()


def einstellungen(pfad, ein_aut, aus_aut):
    """A program settings file: the input side automatic at 1 ms."""
    zeilen = ["[Adresse der parallelen Schnittstelle]", "0378", None,
              "[Automatikbetrieb für den Eingangskanal]", str(ein_aut), None,
              "[Automatikbetrieb für den Ausgangskanal]", str(aus_aut), None,
              "[Zeitintervall Eingangskanal Automatik]", "1", None,
              "[Zeitintervall Ausgangskanal Automatik]", "1", None, None]
    with open(pfad, "wb") as f:
        for z in zeilen:
            f.write((z.ljust(48) if z is not None else "").encode("cp1252") + b"\r\n")


def starten(name, *opt, fenster=False, env=None, zugang=True):
    args = [programm, "--simulate=loopback", f"--mqtt-name={name}", *opt]
    if zugang and broker.art == "passwort":
        args.append(f"--mqtt-passwort={zugdatei}")
    if zugang and broker.art == "tls":
        args.append(f"--mqtt-ca={broker.ca}")
    if not fenster:
        args.append("--headless")
    log = os.path.join(TMP, f"{name}.log")
    p = subprocess.Popen(args, stdout=open(log, "wb"), stderr=subprocess.STDOUT, env=env or os.environ)
    kinder.append((p, log))
    return p, log


def log_hat(log, text):
    try:
        return text in open(log, encoding="utf-8", errors="replace").read()
    except OSError:
        return False


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for z in f:
            if z.startswith("VmRSS:"):
                return int(z.split()[1])
    return 0


def unter_asan(pid):
    """AddressSanitizer holds freed memory back and slows every step: no
    memory figure there, and more time for what takes work."""
    with open(f"/proc/{pid}/maps") as f:
        return "libasan" in f.read()


broker = Broker(art)
broker.starten()
zugdatei = os.path.join(TMP, "zugang")
with open(zugdatei, "w", encoding="utf-8") as f:
    f.write(f"{Broker.BENUTZER}\n{Broker.PASSWORT}\n")
os.chmod(zugdatei, 0o600)

# --- refusals, headless: every one says why, in German, and keeps cycling.
abweisungen = []
if art == "passwort":
    falsch = os.path.join(TMP, "falsch")
    with open(falsch, "w") as f:
        f.write(f"{Broker.BENUTZER}\nfalsches Passwort\n")
    os.chmod(falsch, 0o600)
    abweisungen += [(["--mqtt=" + broker.url(), f"--mqtt-passwort={falsch}"], "nicht berechtigt"),
                    (["--mqtt=" + broker.url()], "nicht berechtigt")]
elif art == "tls":
    abweisungen += [(["--mqtt=" + broker.url("mqtt")], "verlangt er TLS"),
                    (["--mqtt=" + broker.url()], "von keiner bekannten Stelle unterschrieben")]
else:
    abweisungen += [(["--mqtt=" + broker.url("mqtts")], "kein TLS")]
for i, (opt, text) in enumerate(abweisungen):
    p, log = starten(f"abgewiesen{i}", *opt, zugang=False)
    warte(lambda: log_hat(log, text), 20, f"Meldung „{text}“ für {opt}")
    if p.poll() is not None:
        fehler(f"das Programm endet nach der Abweisung ({opt})")
    if log_hat(log, Broker.PASSWORT) or log_hat(log, "falsches Passwort"):
        fehler("ein Passwort steht in der Ausgabe")
    p.send_signal(signal.SIGTERM)
    p.wait(10)
    print(f"abgewiesen mit Meldung: {text}")

# --- a sequence program's step as its own topic (headless, the example
# running light: eight steps of 200 ms, ten rounds).
if lauf == "kopflos":
    beispiel = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "beispiele",
                            "LAUFLICHT.ABL")
    hp = Hoerer(broker, "hoerer-programm", ["yrn-win/programm-" + art + "/programm/schritt"])
    p, log = starten("programm-" + art, "--mqtt=" + broker.url(), f"--programm={beispiel}")
    schritte = set()
    ende_ = time.monotonic() + 20
    while len(schritte) < 4 and time.monotonic() < ende_:
        with hp.lock:
            w = hp.letzt.get("yrn-win/programm-" + art + "/programm/schritt")
        if w and w != b"0":
            schritte.add(int(w))
        time.sleep(0.05)
    if len(schritte) < 4 or not schritte <= set(range(1, 9)):
        fehler(f"programm/schritt zeigt die Schritte nicht: {sorted(schritte)}")
    p.send_signal(signal.SIGTERM)
    p.wait(10)
    hp.ende()
    print(f"programm/schritt: Schritte {sorted(schritte)} des Lauflichts veröffentlicht")

# --- the program under test.
ini = os.path.join(TMP, "BETRIEB.INI")
einstellungen(ini, 1, 0)
h = Hoerer(broker, "hoerer", [W + "/#", "homeassistant/+/yrn-win_" + NAME + "/#"])
app, applog = starten(NAME, "--mqtt=" + broker.url(), f"--settings={ini}", fenster=(lauf == "fenster"))
warte(lambda: h.ist(W + "/status", b"online"), 40, "status online")
warte(lambda: h.ist(W + "/E0", b"0") and h.ist(W + "/A1/7", b"OFF"), 10, "die Anfangszustände")
print("online, Anfangszustände veröffentlicht")

# Discovery: 16 binary sensors, 16 switches, every field Home Assistant reads.
warte(lambda: len([t for t in h.letzt if t.startswith("homeassistant/")]) == 32, 10, "32 Discovery-Meldungen")
ids = set()
for t, roh in sorted(h.letzt.items()):
    if not t.startswith("homeassistant/"):
        continue
    k = json.loads(roh)
    teile = t.split("/")
    aus = teile[1] == "switch"
    kanal, bit = teile[3].split("_")
    assert teile[1] in ("switch", "binary_sensor") and (kanal[0] == "A") == aus, t
    for feld in ("name", "unique_id", "state_topic", "payload_on", "payload_off", "availability_topic",
                 "payload_available", "payload_not_available", "device"):
        if feld not in k:
            fehler(f"{t}: Feld {feld} fehlt")
    if k["state_topic"] != f"{W}/{kanal}/{bit}" or k["availability_topic"] != W + "/status":
        fehler(f"{t}: Themen stimmen nicht: {k}")
    if aus and (k.get("command_topic") != f"{W}/{kanal}/{bit}/set" or k.get("optimistic") is not False):
        fehler(f"{t}: command_topic/optimistic stimmen nicht: {k}")
    if not k["device"].get("identifiers") or not k["device"].get("name"):
        fehler(f"{t}: device ohne identifiers/name")
    ids.add(k["unique_id"])
if len(ids) != 32:
    fehler(f"unique_id nicht eindeutig: {len(ids)} verschiedene")
print("Discovery: 32 Konfigurationen als JSON mit allen Feldern, eindeutige unique_id")

# A command reaches the module and comes back through the loopback.
subprocess.run(["mosquitto_pub", *broker.cli_args(), "-q", "1", "-t", W + "/A0/3/set", "-m", "ON"], check=True)
warte(lambda: h.ist(W + "/E0/3", b"ON") and h.ist(W + "/E0", b"8") and h.ist(W + "/A0/3", b"ON"), 5,
      "A0/3 ON kommt als E0/3 ON zurück")
if lauf == "fenster":
    subprocess.run(["import", "-window", "root", os.path.join(os.environ.get("E2E_SHOT_KEEP", TMP),
                                                               f"mqtt-{art}-fenster.png")], check=False)
print("mosquitto_pub A0/3/set ON -> E0/3 ON")
h.c.publish(W + "/A0/3/set", "TOGGLE", qos=1)
warte(lambda: h.ist(W + "/E0/3", b"OFF"), 5, "TOGGLE schaltet A0/3 aus")
h.c.publish(W + "/A1/set", "165", qos=1)
warte(lambda: h.ist(W + "/E1", b"165") and h.ist(W + "/E1/0", b"ON") and h.ist(W + "/E1/1", b"OFF"), 5,
      "A1/set 165 -> E1 = 165")
e1_soll = b"165"  # what the broker's restart must not change
print("paho: TOGGLE und Bytewert")

# Bad payloads: each reported on …/fehler, nothing switched.
schlecht = [(W + "/A0/2/set", b"an"), (W + "/A0/2/set", b""), (W + "/A0/set", b"256"), (W + "/A0/set", b"-1"),
            (W + "/A0/set", b"0x10"), (W + "/A0/set", b"\xff\xfe\x00"), (W + "/A0/set", b"1" * 40),
            (W + "/A0/1/set", b"O" * (1 << 20))]
vorher = len(h.fehler)
for t, n in schlecht:
    h.c.publish(t, n, qos=1)
warte(lambda: len(h.fehler) >= vorher + len(schlecht), 10, "eine Fehlermeldung je schlechtem Befehl")
for t in (W + "/A0/8/set", W + "/E0/set", W + "/A0/3/set/x"):  # not command topics: ignored
    h.c.publish(t, "ON", qos=1)
h.c.publish(W + "/A0/set", "0", qos=1)
warte(lambda: h.ist(W + "/E0", b"0"), 5, "nach den schlechten Befehlen gilt der nächste gute")
if app.poll() is not None:
    fehler("das Programm ist nach den schlechten Befehlen beendet")
if any("zu lang" in f for f in h.fehler) is False:
    fehler(f"keine Meldung für die übergroße Nutzlast: {h.fehler}")
print(f"schlechte Nutzlasten gemeldet: {len(h.fehler) - vorher}, z. B. {h.fehler[-1]!r}")

# 1,000 commands per second for 10 s; the last one counts.
rss0 = rss_kb(app.pid)
t0 = time.monotonic()
for i in range(10000):
    h.c.publish(W + "/A0/set", str(i % 256), qos=1)
    soll = t0 + (i + 1) / 1000
    if (w := soll - time.monotonic()) > 0:
        time.sleep(w)
dauer = time.monotonic() - t0
# Where the program falls behind the flood (slowed by the sanitizer, or on
# a machine with few cores and other tests beside), the broker drops what
# its queue for the program cannot hold and says so in its log. Otherwise
# E0 must show the last command.
def verworfen():
    return f"Outgoing messages are being dropped for client yrn-win-{NAME}" in broker.log()


def gilt_binnen(sekunden, topic, wert):
    bis = time.monotonic() + sekunden
    while time.monotonic() < bis:
        if h.ist(topic, wert):
            return True
        time.sleep(0.02)
    return False


letzter = str(9999 % 256).encode()
if not unter_asan(app.pid) and not verworfen() and gilt_binnen(20, W + "/E0", letzter):
    flut = "E0 folgt dem letzten"
elif not unter_asan(app.pid) and not verworfen():
    fehler("nach 20 s nicht erreicht: nach der Flut zeigt E0 den letzten Befehl (und der Broker hat nichts verworfen)")
else:
    # The broker's queues (for the program and for the listener) may have
    # dropped a command sent after the flood, too. So a command on A1,
    # which the flood does not touch, is sent again until it holds; a fresh
    # subscriber reads the retained byte, which no dropped message can hide.
    ende = time.monotonic() + 120
    while True:
        h.c.publish(W + "/A1/set", "77", qos=1)
        neu = Hoerer(broker, "hoerer-nach-flut", [W + "/E1"])
        bis = time.monotonic() + 5
        while not neu.ist(W + "/E1", b"77") and time.monotonic() < bis:
            time.sleep(0.02)
        gilt = neu.ist(W + "/E1", b"77")
        neu.ende()
        if gilt:
            e1_soll = b"77"
            break
        if time.monotonic() > ende:
            fehler("nach 120 s nicht erreicht: nach der Flut gilt der nächste Befehl")
    flut = "der Broker hat verworfen, was er nicht halten konnte; der Befehl danach gilt"
print(f"Flut: 10000 Befehle in {dauer:.1f} s, {flut}; "
      f"E0 {h.zahl.get(W + '/E0', 0)} mal veröffentlicht, RSS {rss0} -> {rss_kb(app.pid)} kB")

# The broker killed and started again on its port.
rate_vor = int(h.letzt.get(W + "/zyklen/ein", b"0"))
port = broker.port
broker.stoppen(signal.SIGKILL)
h.ende()
time.sleep(3)
if app.poll() is not None:
    fehler("das Programm endet, als der Broker weg ist")
broker.starten(port)
h = Hoerer(broker, "hoerer2", [W + "/#"])
warte(lambda: h.ist(W + "/status", b"online") and W + "/E1" in h.letzt, 40, "nach dem Neustart wieder online")
warte(lambda: W + "/zyklen/ein" in h.letzt, 5, "die Zyklenrate nach dem Neustart")
rate = int(h.letzt[W + "/zyklen/ein"])
if h.letzt.get(W + "/E1") != e1_soll:
    fehler(f"E1 nach dem Neustart {h.letzt.get(W + '/E1')}, erwartet {e1_soll}")
if rate < 200:
    fehler(f"die Eingangsseite zykliert nach dem Neustart nur {rate}/s")
print(f"Broker getötet und neu gestartet: wieder online, Zustände neu veröffentlicht, "
      f"Eingangsseite {rate_vor}/s vorher, {rate}/s danach")

# Stopped for 30 s (the socket stays open, nothing answers).
broker.anhalten()
rss0 = rss_kb(app.pid)
zyk = []
for _ in range(30):
    time.sleep(1)
    if app.poll() is not None:
        broker.fortsetzen()
        fehler("das Programm endet, während der Broker angehalten ist")
rss1 = rss_kb(app.pid)
broker.fortsetzen()
# A command sent while the program logs in again is lost (a clean session),
# as for any MQTT client: it is repeated until one arrives.
ende = time.monotonic() + 60
while not h.ist(W + "/E0", b"66") and time.monotonic() < ende:
    h.c.publish(W + "/A0/set", "66", qos=1)
    time.sleep(1)
warte(lambda: h.ist(W + "/E0", b"66"), 1, "nach SIGCONT schaltet ein Befehl wieder")
warte(lambda: h.ist(W + "/status", b"online"), 10, "nach SIGCONT online")
h.zahl.pop(W + "/zyklen/ein", None)
warte(lambda: h.zahl.get(W + "/zyklen/ein", 0) >= 1 or h.letzt.get(W + "/zyklen/ein"), 5, "Zyklenrate")
print(f"Broker 30 s angehalten: das Programm lief weiter (RSS {rss0} -> {rss1} kB), danach schaltet es wieder, "
      f"Eingangsseite {int(h.letzt[W + '/zyklen/ein'])}/s")
if rss1 - rss0 > 20000 and not unter_asan(app.pid):
    fehler(f"der Speicher wuchs in 30 s um {rss1 - rss0} kB")

# An ordered end says "offline" itself.
app.send_signal(signal.SIGTERM)
try:
    rc = app.wait(15)
except subprocess.TimeoutExpired:
    fehler("SIGTERM beendet das Programm nicht")
warte(lambda: h.ist(W + "/status", b"offline"), 5, "status offline nach dem Ende")
if lauf == "kopflos" and rc != 0:
    fehler(f"Ende mit {rc}")
if log_hat(applog, Broker.PASSWORT):
    fehler("das Passwort steht in der Ausgabe")
h.ende()
broker.stoppen()
print("SIGTERM: status offline, Ende", rc)
