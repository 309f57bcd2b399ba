#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program (headless) against Debian's mosquitto over TLS:
the system's CAs (an own CA put into a private SSL_CERT_FILE) and a broker
restart; what each certificate fault is called, and that it comes at once;
a client certificate against require_certificate and
use_identity_as_username; CA, certificate and key files that cannot work
refused at start with status 2.

  tls_e2e.py PROGRAMM"""
import datetime
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from broker import Broker, freier_port  # noqa: E402

programm = sys.argv[1]
TMP = tempfile.mkdtemp(prefix="mqtt-tls-e2e-")
kinder = []
jetzt = datetime.datetime.now(datetime.timezone.utc)


def ende(rc):
    for p in kinder:
        if p.poll() is None:
            p.kill()
            p.wait()
    shutil.rmtree(TMP, True)
    sys.exit(rc)


def fehler(text, log=None):
    print("FEHLER:", text, file=sys.stderr)
    if log:
        print("--- Programm:\n" + lesen(log)[-3000:], file=sys.stderr)
    ende(1)


def lesen(pfad):
    try:
        with open(pfad, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def schreiben(name, daten, modus=0o600):
    pfad = os.path.join(TMP, name)
    with open(pfad, "wb") as f:
        f.write(daten)
    os.chmod(pfad, modus)
    return pfad


def schluessel():
    return ec.generate_private_key(ec.SECP256R1())


def pem_key(k):
    return k.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                           serialization.NoEncryption())


def zertifikat(name, key, aussteller=None, ca_key=None, ca=False, san=None, ab=None, bis=None, client=False):
    b = (x509.CertificateBuilder()
         .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)]))
         .issuer_name(aussteller.subject if aussteller else x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)]))
         .public_key(key.public_key()).serial_number(x509.random_serial_number())
         .not_valid_before(ab or jetzt - datetime.timedelta(hours=1))
         .not_valid_after(bis or jetzt + datetime.timedelta(days=2)))
    if ca:
        b = b.add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
        b = b.add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False), critical=True)
    if san:
        b = b.add_extension(x509.SubjectAlternativeName(san), critical=False)
    if client:
        b = b.add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.CLIENT_AUTH]), critical=False)
    return b.sign(ca_key or key, hashes.SHA256())


def pem(c):
    return c.public_bytes(serialization.Encoding.PEM)


import ipaddress  # noqa: E402

ca_key = schluessel()
ca = zertifikat("Test-CA yrn-win", ca_key, ca=True)
fremd_key = schluessel()
fremd_ca = zertifikat("Fremde CA", fremd_key, ca=True)
ca_pem = schreiben("ca.crt", pem(ca))
srv_key = schluessel()
srv_key_pem = schreiben("server.key", pem_key(srv_key), 0o644)
ip = x509.IPAddress(ipaddress.ip_address("127.0.0.1"))
server = {
    "gut": zertifikat("127.0.0.1", srv_key, ca, ca_key, san=[ip]),
    "abgelaufen": zertifikat("127.0.0.1", srv_key, ca, ca_key, san=[ip], ab=jetzt - datetime.timedelta(days=3),
                             bis=jetzt - datetime.timedelta(days=1)),
    "anderer_name": zertifikat("broker.example", srv_key, ca, ca_key, san=[x509.DNSName("broker.example")]),
    "fremde_ca": zertifikat("127.0.0.1", srv_key, fremd_ca, fremd_key, san=[ip]),
}
cli_key = schluessel()
cli_key_pem = schreiben("client.key", pem_key(cli_key))
cli_pem = schreiben("client.crt", pem(zertifikat("modul-1", cli_key, ca, ca_key, client=True)))
leer_dir = os.path.join(TMP, "certs")
os.mkdir(leer_dir)


class TlsBroker(Broker):
    """mosquitto on TLS with one of the server certificates above."""

    def __init__(self, zert, extra=""):
        self.zert = schreiben(f"server-{zert}.crt", pem(server[zert]))
        super().__init__("plain", verz=tempfile.mkdtemp(dir=TMP), extra=extra)

    def url(self, schema="mqtts"):
        return super().url(schema)

    def _konfig(self):
        pfad = super()._konfig()
        with open(pfad, "a") as f:
            f.write(f"cafile {ca_pem}\ncertfile {self.zert}\nkeyfile {srv_key_pem}\n")
        return pfad


def starten(name, url, *opt, env_ca=True):
    """The program headless; with env_ca, our CA is the 'system's' one."""
    env = dict(os.environ)
    env["SSL_CERT_FILE"] = ca_pem if env_ca else os.path.join(TMP, "keine.pem")
    env["SSL_CERT_DIR"] = leer_dir
    log = os.path.join(TMP, f"{name}.log")
    p = subprocess.Popen([programm, "--simulate=loopback", "--headless", f"--mqtt={url}", f"--mqtt-name={name}", *opt],
                         stdout=open(log, "wb"), stderr=subprocess.STDOUT, env=env)
    kinder.append(p)
    return p, log


def beenden(p, log):
    """SIGTERM; the end must be clean (also under the sanitizers)."""
    p.send_signal(signal.SIGTERM)
    p.wait(20)
    if p.returncode != 0 or "Sanitizer" in lesen(log):
        fehler(f"Ende mit Status {p.returncode}", log)


def warte(bed, sekunden, was, log=None):
    bis = time.monotonic() + sekunden
    while time.monotonic() < bis:
        if bed():
            return
        time.sleep(0.02)
    fehler(f"nach {sekunden} s nicht erreicht: {was}", log)


def sub_online(b, name, ca_datei=ca_pem, cert=None):
    """True once a mosquitto_sub reads …/status online."""
    a = ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(b.port), "--cafile", ca_datei, "-t", f"yrn-win/{name}/status",
         "-C", "1", "-W", "3"]
    if cert:
        a += ["--cert", cli_pem, "--key", cli_key_pem]
    r = subprocess.run(a, capture_output=True, text=True)
    return r.stdout.strip() == "online"


# --- 1. The system's CAs, and the broker restarted on its port.
b = TlsBroker("gut")
b.starten()
p, log = starten("system", b.url())
warte(lambda: "verbunden mit" in lesen(log), 20, "verbunden mit den CAs des Systems", log)
port = b.port
b.stoppen()
warte(lambda: "Verbindung zu" in lesen(log), 20, "die Trennung bemerkt", log)
time.sleep(1)
b.starten(port)
warte(lambda: lesen(log).count("verbunden mit") >= 2, 40, "nach dem Neustart des Brokers wieder verbunden", log)
if "Invalid function arguments" in lesen(log):
    fehler("libmosquitto weist den zweiten Verbindungsaufbau ab", log)
warte(lambda: sub_online(b, "system"), 10, "status online nach dem Neustart", log)
print("CAs des Systems (SSL_CERT_FILE): verbunden, Broker neu gestartet, wieder verbunden")
# The broker comes up after the program.
p2, log2 = starten("spaeter", f"mqtts://127.0.0.1:{(sp := freier_port())}")
warte(lambda: "keine Verbindung" in lesen(log2), 20, "erster Versuch gescheitert", log2)
b2 = TlsBroker("gut")
b2.starten(sp)
warte(lambda: "verbunden mit" in lesen(log2), 40, "verbunden, als der Broker nach dem Programm kam", log2)
print("CAs des Systems: der Broker kommt nach dem Programm, die Verbindung folgt")
for q, l in ((p, log), (p2, log2)):
    beenden(q, l)
b.stoppen()
b2.stoppen()

# --- 2. Each certificate fault by name, at once (long before the 10 s
# login timeout), and tried again by the backoff.
faelle = [
    ("abgelaufen", True, [], "ist abgelaufen (gültig bis"),
    ("anderer_name", True, [], "gilt nicht für „127.0.0.1“"),
    ("fremde_ca", True, [], "von keiner bekannten Stelle unterschrieben"),
    ("gut", False, [], "von keiner bekannten Stelle unterschrieben"),
    ("fremde_ca", True, [f"--mqtt-ca={ca_pem}"], "von keiner Stelle aus --mqtt-ca"),
]
for zert, env_ca, opt, text in faelle:
    b = TlsBroker(zert)
    b.starten()
    t0 = time.monotonic()
    p, log = starten(f"f-{zert}", b.url(), *opt, env_ca=env_ca)
    warte(lambda: text in lesen(log), 8, f"Meldung „{text}“ ({zert})", log)
    dauer = time.monotonic() - t0
    if "antwortet aber nicht" in lesen(log) or "Protocol error" in lesen(log):
        fehler(f"{zert}: falsche Meldung", log)
    if "Neuer Versuch in 0.5 s" not in lesen(log):
        fehler(f"{zert}: kein neuer Versuch nach der Pause", log)
    beenden(p, log)
    b.stoppen()
    print(f"{zert}{' mit --mqtt-ca' if opt else ''}: „{text}“ nach {dauer:.1f} s")

# --- 3. A client certificate, required by the broker, its CN the user.
acl = schreiben("acl", b"user modul-1\ntopic readwrite yrn-win/#\ntopic readwrite homeassistant/#\n", 0o644)
b = TlsBroker("gut", extra=f"require_certificate true\nuse_identity_as_username true\nacl_file {acl}\n")
b.starten()
p, log = starten("ohne-zert", b.url())
warte(lambda: "verlangt ein Client-Zertifikat" in lesen(log), 8, "Meldung: Client-Zertifikat verlangt", log)
if "Protocol error" in lesen(log) or "antwortet aber nicht" in lesen(log):
    fehler("ohne Zertifikat: englische oder falsche Meldung", log)
beenden(p, log)
p, log = starten("zert", b.url(), f"--mqtt-zertifikat={cli_pem}", f"--mqtt-schluessel={cli_key_pem}")
warte(lambda: "verbunden mit" in lesen(log), 20, "verbunden mit Client-Zertifikat", log)
warte(lambda: sub_online(b, "zert", cert=True), 10, "status online (als modul-1 veröffentlicht)", log)
subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(b.port), "--cafile", ca_pem, "--cert", cli_pem,
                "--key", cli_key_pem, "-q", "1", "-t", "yrn-win/zert/A0/set", "-m", "9"], check=True)
r = ""
bis = time.monotonic() + 10
while "9" != r and time.monotonic() < bis:
    r = subprocess.run(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(b.port), "--cafile", ca_pem, "--cert", cli_pem,
                        "--key", cli_key_pem, "-t", "yrn-win/zert/E0", "-C", "1", "-W", "3"],
                       capture_output=True, text=True).stdout.strip()
if r != "9":
    fehler(f"mit Client-Zertifikat: E0 = {r!r} statt 9", log)
beenden(p, log)
b.stoppen()
print("Client-Zertifikat: ohne verlangt und benannt, mit angemeldet (use_identity_as_username), A0 -> E0 = 9")

# --- 4. Files that cannot work: refused at start with status 2.
kein_pem = schreiben("kein.pem", b"das ist kein Zertifikat\n", 0o644)
offen_key = schreiben("offen.key", pem_key(cli_key), 0o644)
anderer_key = schreiben("anderer.key", pem_key(schluessel()))
url = f"mqtts://127.0.0.1:{freier_port()}"
for opt, text in [([f"--mqtt-ca={kein_pem}"], "--mqtt-ca: „"),
                  ([f"--mqtt-ca={os.path.join(TMP, 'fehlt.pem')}"], "gibt es nicht"),
                  ([f"--mqtt-zertifikat={kein_pem}", f"--mqtt-schluessel={cli_key_pem}"], "--mqtt-zertifikat: „"),
                  ([f"--mqtt-zertifikat={cli_pem}", f"--mqtt-schluessel={offen_key}"], "chmod 600"),
                  ([f"--mqtt-zertifikat={cli_pem}", f"--mqtt-schluessel={anderer_key}"], "gehört nicht zum Zertifikat")]:
    r = subprocess.run([programm, "--simulate", "--headless", f"--mqtt={url}", "--mqtt-name=x", *opt],
                       capture_output=True, text=True, timeout=20)
    if r.returncode != 2 or text not in r.stderr or "Sanitizer" in r.stderr:
        print(r.stderr, file=sys.stderr)
        fehler(f"{opt}: Status {r.returncode} statt 2, oder die Meldung „{text}“ fehlt")
    print(f"beim Start abgewiesen (2): {r.stderr.strip().splitlines()[0][:110]}")
ende(0)
