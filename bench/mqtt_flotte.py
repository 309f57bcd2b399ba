#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A fleet of headless instances (simulated modules in loopback) on one
mosquitto broker, each with its own name and its input side at 1 ms.

  mqtt_flotte.py PROGRAMM [--anzahl N] [--messen] [--sekunden S]

Without --messen (the test): every instance gets a command on A0/5/set and
its E0/5 must follow, then the same back; memory and CPU per instance are
printed. With --messen: latencies for one instance alone, alone while its
A0/0 toggles every 10 ms (commands on A0/1 … A0/7), and for one of N
in turn, then every instance's A0/0 toggled every 10 ms for S seconds while
the broker's message rate ($SYS) and each instance's CPU and memory are
recorded. Prints a Markdown table."""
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
ap.add_argument("--anzahl", type=int, default=50)
ap.add_argument("--messen", action="store_true")
ap.add_argument("--sekunden", type=float, default=20)
arg = ap.parse_args()

TMP = tempfile.mkdtemp(prefix="mqtt-flotte-")
atexit.register(shutil.rmtree, TMP, True)
TAKT = os.sysconf("SC_CLK_TCK")
broker = Broker("plain", extra="sys_interval 1\nmax_queued_messages 100000\n" + os.environ.get("FLOTTE_BROKER", ""))
broker.starten()
prozesse = []


def ende(code, text=None):
    if text:
        print("FEHLER:", text, file=sys.stderr)
    for p in prozesse:
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
    for p in prozesse:
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
    if text:
        print(broker.log()[-2000:], file=sys.stderr)
    broker.stoppen()
    sys.exit(code)


ini = os.path.join(TMP, "BETRIEB.INI")
with open(ini, "wb") as f:
    for z in ["[Adresse der parallelen Schnittstelle]", "0378", None,
              "[Automatikbetrieb für den Eingangskanal]", "1", None,
              "[Automatikbetrieb für den Ausgangskanal]", "0", None,
              "[Zeitintervall Eingangskanal Automatik]", "1", None,
              "[Zeitintervall Ausgangskanal Automatik]", "1", None, None]:
        f.write((z.ljust(48) if z is not None else "").encode("cp1252") + b"\r\n")


def starten(name):
    log = open(os.path.join(TMP, name + ".log"), "wb")
    p = subprocess.Popen([arg.programm, "--headless", "--simulate=loopback", "--mqtt=" + broker.url(),
                          f"--mqtt-name={name}", f"--settings={ini}", "--mqtt-discovery=nein"],
                         stdout=log, stderr=subprocess.STDOUT)
    prozesse.append(p)
    return p


class Beobachter:
    """Keeps the last payload per topic and when it arrived."""

    def __init__(self, muster):
        self.letzt, self.zeit, self.sys = {}, {}, {}
        self.bed = threading.Condition()
        self.c = mqtt.Client(client_id=f"flotte-{os.getpid()}-{len(muster)}")
        self.c.on_message = self._nachricht
        self.c.connect("127.0.0.1", broker.port, 60)
        for m in muster:
            self.c.subscribe(m, 0)
        self.c.loop_start()

    def _nachricht(self, c, u, m):
        jetzt = time.monotonic()
        with self.bed:
            if m.topic.startswith("$SYS/"):
                self.sys[m.topic] = (jetzt, m.payload)
            else:
                self.letzt[m.topic] = m.payload
                self.zeit[m.topic] = jetzt
            self.bed.notify_all()

    def warte(self, bed, sekunden):
        ende_ = time.monotonic() + sekunden
        with self.bed:
            while not bed():
                rest = ende_ - time.monotonic()
                if rest <= 0:
                    return False
                self.bed.wait(rest)
        return True


def cpu_rss(pid):
    with open(f"/proc/{pid}/stat") as f:
        teile = f.read().rsplit(")", 1)[1].split()
    cpu = (int(teile[11]) + int(teile[12])) / TAKT
    with open(f"/proc/{pid}/status") as f:
        rss = next(int(z.split()[1]) for z in f if z.startswith("VmRSS:"))
    return cpu, rss


def latenzen(b, name, runden, bits=tuple(range(8))):
    """Command -> A0/n confirmed (the byte is at the port), and the port's
    change -> E0/n published (the input side's next cycle plus the way out)."""
    bef, ein = [], []
    for i in range(runden):
        bit = bits[i % len(bits)]
        a, e = f"yrn-win/{name}/A0/{bit}", f"yrn-win/{name}/E0/{bit}"
        with b.bed:
            wert = b"OFF" if b.letzt.get(a) == b"ON" else b"ON"  # always a change
        t0 = time.monotonic()
        b.c.publish(a + "/set", wert, qos=1)
        if not b.warte(lambda: b.letzt.get(a) == wert and b.zeit[a] >= t0 and b.letzt.get(e) == wert
                       and b.zeit[e] >= t0, 5):
            ende(1, f"{name}: {e} folgt nicht")
        bef.append((b.zeit[a] - t0) * 1000)
        ein.append((b.zeit[e] - b.zeit[a]) * 1000)
        time.sleep(0.06)  # beyond the per-topic bound, so nothing is coalesced
    return bef, ein


def p(werte, q):
    werte = sorted(werte)
    return werte[min(len(werte) - 1, int(q * len(werte)))]


namen = [f"modul-{i:02d}" for i in range(arg.anzahl)]
b = Beobachter(["yrn-win/+/status", "yrn-win/+/A0/+", "yrn-win/+/E0/+", "$SYS/broker/messages/#",
                "$SYS/broker/load/messages/#"])
zeilen = []
if arg.messen:
    einzel = starten("allein")
    if not b.warte(lambda: b.letzt.get("yrn-win/allein/status") == b"online", 30):
        ende(1, "das einzelne Programm meldet sich nicht an")
    time.sleep(1)
    bef, ein = latenzen(b, "allein", 200)
    zeilen.append(("1 Instanz", bef, ein))
    # The same while A0/0 toggles every 10 ms: its topics are braked all
    # the time, the others' must not wait for them.
    halt = threading.Event()

    def kippen_allein():
        k = mqtt.Client(client_id=f"flotte-kipp-{os.getpid()}")
        k.connect("127.0.0.1", broker.port, 60)
        k.loop_start()
        n, t = 0, time.monotonic()
        while not halt.is_set():
            k.publish("yrn-win/allein/A0/0/set", "TOGGLE", qos=0)
            n += 1
            if (w := t + n * 0.01 - time.monotonic()) > 0:
                time.sleep(w)
        k.loop_stop()
        k.disconnect()

    kt = threading.Thread(target=kippen_allein)
    kt.start()
    time.sleep(0.5)
    bef, ein = latenzen(b, "allein", 200, bits=tuple(range(1, 8)))
    halt.set()
    kt.join()
    zeilen.append(("1 Instanz, A0/0 kippt alle 10 ms", bef, ein))
    einzel.send_signal(signal.SIGTERM)
    einzel.wait(10)

t_start = time.monotonic()
for n in namen:
    starten(n)
if not b.warte(lambda: all(b.letzt.get(f"yrn-win/{n}/status") == b"online" for n in namen), 120):
    fehlt = [n for n in namen if b.letzt.get(f"yrn-win/{n}/status") != b"online"]
    ende(1, f"nicht online: {fehlt}")
print(f"{arg.anzahl} Instanzen online nach {time.monotonic() - t_start:.1f} s")

# Each output switched, each input follows, and back.
for wert in (b"ON", b"OFF"):
    t0 = time.monotonic()
    for n in namen:
        b.c.publish(f"yrn-win/{n}/A0/5/set", wert, qos=1)
    if not b.warte(lambda: all(b.letzt.get(f"yrn-win/{n}/E0/5") == wert for n in namen), 30):
        fehlt = [n for n in namen if b.letzt.get(f"yrn-win/{n}/E0/5") != wert]
        ende(1, f"E0/5 folgt nicht {wert}: {fehlt}")
    print(f"A0/5 {wert.decode()} an alle {arg.anzahl}: jedes E0/5 folgt, nach {(time.monotonic() - t0) * 1000:.0f} ms")

pids = [p_.pid for p_ in prozesse[-arg.anzahl:]]
if arg.messen:
    bef, ein = [], []
    for i, n in enumerate(namen):
        x, y = latenzen(b, n, 8)
        bef += x
        ein += y
    zeilen.append((f"1 von {arg.anzahl} Instanzen", bef, ein))

    # Load: every instance's A0/0 toggled every 10 ms.
    stopp = threading.Event()

    def kippen():
        k = mqtt.Client(client_id=f"kipper-{os.getpid()}")
        k.connect("127.0.0.1", broker.port, 60)
        k.loop_start()
        t = time.monotonic()
        while not stopp.is_set():
            for n in namen:
                k.publish(f"yrn-win/{n}/A0/0/set", "TOGGLE", qos=0)
            t += 0.01
            if (w := t - time.monotonic()) > 0:
                time.sleep(w)
        k.loop_stop()

    # Quiet first: only the cycle rates change, once a second.
    ruhe = {pid: cpu_rss(pid) for pid in pids}
    time.sleep(2)
    with b.bed:
        s0 = dict(b.sys)
    t0 = time.monotonic()
    time.sleep(arg.sekunden / 2)
    with b.bed:
        s0b = dict(b.sys)
    ruhe_cpu = [(cpu_rss(p_)[0] - ruhe[p_][0]) / (time.monotonic() - t0 + 2) * 100 for p_ in pids]
    th = threading.Thread(target=kippen)
    th.start()
    time.sleep(2)
    vorher = {pid: cpu_rss(pid) for pid in pids}
    with b.bed:
        s1 = dict(b.sys)
    t1 = time.monotonic()
    time.sleep(arg.sekunden)
    with b.bed:
        s2 = dict(b.sys)
    t2 = time.monotonic()
    nachher = {pid: cpu_rss(pid) for pid in pids}
    stopp.set()
    th.join()

    def rate(a, b_, name):
        k = "$SYS/broker/messages/" + name
        return (int(b_[k][1]) - int(a[k][1])) / (b_[k][0] - a[k][0])

    cpu = [(nachher[p_][0] - vorher[p_][0]) / (t2 - t1) * 100 for p_ in pids]
    rss = [nachher[p_][1] / 1024 for p_ in pids]
    print()
    print("| Messung | Median (p50) | 99. Perzentil |")
    print("|---|---|---|")
    for titel, x, y in zeilen:
        print(f"| {titel}: Befehl bis Port (A0-Zustand zurück) | {statistics.median(x):.2f} ms | {p(x, 0.99):.2f} ms |")
        print(f"| {titel}: Eingangsänderung bis Veröffentlichung | {statistics.median(y):.2f} ms | {p(y, 0.99):.2f} ms |")
    print()
    print(f"Broker, Eingangsseiten mit 1 ms, kein Bit wechselt: {rate(s0, s0b, 'received'):.0f} Nachrichten/s "
          f"empfangen, {rate(s0, s0b, 'sent'):.0f}/s gesendet; CPU je Instanz Median "
          f"{statistics.median(ruhe_cpu):.1f} % eines Kerns")
    print(f"Broker mit {arg.anzahl} × A0/0 alle 10 ms (TOGGLE): {rate(s1, s2, 'received'):.0f} Nachrichten/s "
          f"empfangen, {rate(s1, s2, 'sent'):.0f}/s gesendet")
    print(f"je Instanz: CPU Median {statistics.median(cpu):.1f} % (max {max(cpu):.1f} %) eines Kerns, "
          f"RSS Median {statistics.median(rss):.1f} MiB (max {max(rss):.1f} MiB)")
else:
    werte = [cpu_rss(p_) for p_ in pids]
    lauf = time.monotonic() - t_start
    print(f"je Instanz: RSS Median {statistics.median(w[1] for w in werte) / 1024:.1f} MiB, "
          f"CPU im Mittel {statistics.mean(w[0] for w in werte) / lauf * 100:.1f} % eines Kerns seit dem Start")
    for p_ in prozesse:
        if p_.poll() is not None:
            ende(1, f"eine Instanz endete mit {p_.returncode}")
ende(0)
