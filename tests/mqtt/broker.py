# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's mosquitto broker for the tests: on a free port of its own, plain,
with a password file, or with TLS from a CA made here by openssl."""
import atexit
import os
import pwd
import shutil
import signal
import socket
import subprocess
import tempfile
import time


def freier_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _lauf(*befehl):
    subprocess.run(befehl, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Broker:
    """art: "plain", "passwort" or "tls". Users: BENUTZER/PASSWORT."""

    BENUTZER = "modul"
    PASSWORT = "Gehe1m: mit Leer und Ümlaut"

    def __init__(self, art, verz=None, extra=""):
        self.art = art
        self.verz = verz or tempfile.mkdtemp(prefix="mqtt-broker-")
        if not verz:
            atexit.register(shutil.rmtree, self.verz, True)
        self.extra = extra
        self.proc = None
        self.port = None
        if art == "passwort":
            self.pwdatei = os.path.join(self.verz, "passwd")
            _lauf("mosquitto_passwd", "-b", "-c", self.pwdatei, self.BENUTZER, self.PASSWORT)
            os.chmod(self.pwdatei, 0o600)
        if art == "tls":
            self._zertifikate()

    def _zertifikate(self):
        v = self.verz
        self.ca = os.path.join(v, "ca.crt")
        _lauf("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
              "-subj", "/CN=Test-CA yrn-win", "-keyout", os.path.join(v, "ca.key"), "-out", self.ca)
        with open(os.path.join(v, "san.ext"), "w") as f:
            f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
        _lauf("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
              "-keyout", os.path.join(v, "server.key"), "-out", os.path.join(v, "server.csr"))
        _lauf("openssl", "x509", "-req", "-in", os.path.join(v, "server.csr"), "-CA", self.ca,
              "-CAkey", os.path.join(v, "ca.key"), "-CAcreateserial", "-days", "2",
              "-extfile", os.path.join(v, "san.ext"), "-out", os.path.join(v, "server.crt"))
        os.chmod(os.path.join(v, "server.key"), 0o644)

    def _konfig(self):
        z = [f"listener {self.port} 127.0.0.1", "persistence false", "log_dest stderr",
             "log_type error", "log_type warning", "log_type notice",
             # Started as root it would become "mosquitto" and lose the files here.
             f"user {pwd.getpwuid(os.getuid()).pw_name}"]
        if self.art == "passwort":
            z += ["allow_anonymous false", f"password_file {self.pwdatei}"]
        else:
            z += ["allow_anonymous true"]
        if self.art == "tls":
            z += [f"cafile {self.ca}", f"certfile {os.path.join(self.verz, 'server.crt')}",
                  f"keyfile {os.path.join(self.verz, 'server.key')}"]
        pfad = os.path.join(self.verz, "mosquitto.conf")
        with open(pfad, "w") as f:
            f.write("\n".join(z) + "\n" + self.extra + "\n")
        return pfad

    def starten(self, port=None):
        """Starts on port (or a free one, retried on a collision)."""
        for _ in range(10):
            self.port = port or freier_port()
            log = open(os.path.join(self.verz, "broker.log"), "ab")
            self.proc = subprocess.Popen(["mosquitto", "-c", self._konfig()], stdout=log, stderr=log)
            for _ in range(100):
                if self.proc.poll() is not None:
                    break
                try:
                    with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                        return self.port
                except OSError:
                    time.sleep(0.05)
            self.stoppen()
            if port:
                time.sleep(0.5)  # the old socket may linger a moment
        raise RuntimeError("mosquitto startet nicht: " + self.log())

    def log(self):
        try:
            with open(os.path.join(self.verz, "broker.log"), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def stoppen(self, sig=signal.SIGTERM):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    def anhalten(self):
        self.proc.send_signal(signal.SIGSTOP)

    def fortsetzen(self):
        self.proc.send_signal(signal.SIGCONT)

    def url(self, schema=None):
        schema = schema or ("mqtts" if self.art == "tls" else "mqtt")
        return f"{schema}://127.0.0.1:{self.port}"

    def paho(self, kenn):
        """A connected paho client with the broker's login and CA."""
        import paho.mqtt.client as mqtt
        c = mqtt.Client(client_id=kenn, clean_session=True)
        if self.art == "passwort":
            c.username_pw_set(self.BENUTZER, self.PASSWORT)
        if self.art == "tls":
            c.tls_set(ca_certs=self.ca)
        c.connect("127.0.0.1", self.port, keepalive=30)
        return c

    def cli_args(self):
        """Login and CA options for mosquitto_sub / mosquitto_pub."""
        a = ["-h", "127.0.0.1", "-p", str(self.port)]
        if self.art == "passwort":
            a += ["-u", self.BENUTZER, "-P", self.PASSWORT]
        if self.art == "tls":
            a += ["--cafile", self.ca]
        return a
