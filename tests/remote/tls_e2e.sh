#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Modbus/TCP Security against real peers: pymodbus's TLS client, openssl
# s_client and libmodbus (mbpoll) through socat's OPENSSL, with
# certificates made here by openssl: the roles Leser and Bediener, none, an
# unknown one, an expired certificate and one of another CA. Then the
# bounds: no client certificate, TLS 1.1, a handshake that never comes, a
# key others can read.
# Arguments: yrn-win, the directory of tls_peer.py.
source "$(dirname "$0")/../e2e/e2e_lib.sh"
programm=$1 hier=$2
braucht openssl socat mbpoll od timeout python3
z=$E2E_TMP/z
mkdir -p "$z"
oid=1.3.6.1.4.1.50316.802.1

# Two CAs, the server, and the clients.
ca() {  # name
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$z/$1.key" -out "$z/$1.pem" -days 30 -subj "/CN=$1" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
}
zert() {  # name, CA, extensions (one per line, may be empty), [openssl ca dates]
  local n=$1 c=$2
  printf '%s\n' "basicConstraints=CA:FALSE" "$3" >"$z/$n.ext"
  openssl req -newkey rsa:2048 -nodes -keyout "$z/$n.key" -out "$z/$n.csr" -subj "/CN=$n" 2>/dev/null
  openssl x509 -req -in "$z/$n.csr" -CA "$z/$c.pem" -CAkey "$z/$c.key" -CAcreateserial -days 30 \
    -extfile "$z/$n.ext" -out "$z/$n.pem" 2>/dev/null
}
ca ca
ca andere_ca
zert server ca "subjectAltName=IP:127.0.0.1"
zert leser ca "$oid=ASN1:UTF8String:Leser"
zert bediener ca "$oid=ASN1:UTF8String:Bediener"
zert ohne_rolle ca ""
zert gast ca "$oid=ASN1:UTF8String:Gast"
zert fremd andere_ca "$oid=ASN1:UTF8String:Bediener"
# Expired: signed through openssl ca, which takes dates in the past.
mkdir -p "$z/cadb"
: >"$z/cadb/index.txt"
cat >"$z/ca.cnf" <<CNF
[ca]
default_ca = d
[d]
database = $z/cadb/index.txt
new_certs_dir = $z/cadb
serial = $z/cadb/serial
default_md = sha256
policy = p
copy_extensions = none
[p]
commonName = supplied
[ext]
basicConstraints = CA:FALSE
$oid = ASN1:UTF8String:Bediener
CNF
echo 01 >"$z/cadb/serial"
openssl req -newkey rsa:2048 -nodes -keyout "$z/abgelaufen.key" -out "$z/abgelaufen.csr" -subj "/CN=abgelaufen" 2>/dev/null
openssl ca -batch -config "$z/ca.cnf" -cert "$z/ca.pem" -keyfile "$z/ca.key" -in "$z/abgelaufen.csr" \
  -out "$z/abgelaufen.pem" -extensions ext -startdate 20200101000000Z -enddate 20200102000000Z -notext 2>/dev/null ||
  fehler "abgelaufenes Zertifikat nicht erzeugt"

tls=$E2E_TMP/tls
mkdir -p "$tls"
cp "$z/server.pem" "$tls/zertifikat.pem"
cp "$z/server.key" "$tls/schluessel.pem"
cp "$z/ca.pem" "$tls/ca.pem"

# A key others can read is refused before anything starts.
chmod 644 "$tls/schluessel.pem"
set +e
aus=$("$programm" --headless --simulate --modbus=127.0.0.1:0 --modbus-tls="$tls" 2>&1)
rc=$?
set -e
[[ $rc -eq 2 && $aus == *"für jeden Benutzer lesbar"* ]] || fehler "lesbarer Schlüssel: $rc $aus"
chmod 600 "$tls/schluessel.pem"
echo "Schlüssel, den jeder lesen kann: abgewiesen"

"$programm" --headless --simulate=loopback --modbus=127.0.0.1:0 --modbus-tls="$tls" 2>"$E2E_TMP/app.log" &
APP_PID=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*Modbus-Server auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$E2E_TMP/app.log" | head -n1)
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || fehler "kein Port: $(cat "$E2E_TMP/app.log")"
grep -q "Modbus/TCP Security" "$E2E_TMP/app.log" || fehler "Startmeldung ohne TLS: $(cat "$E2E_TMP/app.log")"

/usr/bin/python3 "$hier/tls_peer.py" "$port" "$z" || fehler "pymodbus: $(cat "$E2E_TMP/app.log")"

# openssl s_client: MBAP frames inside TLS.
sc() {  # certificate name (empty: none), extra options, then the request in hex; prints the answer in hex
  local n=$1 extra=$2 hex=$3 opt=()
  [[ -n $n ]] && opt=(-cert "$z/$n.pem" -key "$z/$n.key")
  printf "$(sed 's/\(..\)/\\x\1/g' <<<"${hex// /}")" |
    timeout 3 openssl s_client -connect "127.0.0.1:$port" -CAfile "$z/ca.pem" -quiet $extra "${opt[@]}" 2>/dev/null |
    od -An -tx1 | tr -d ' \n' || true
}
lesen="0001 0000 0006 01 03 0000 0002"
[[ $(sc leser "" "$lesen") == 000100000007010304005a00c3 ]] || fehler "s_client Leser liest: $(sc leser "" "$lesen")"
[[ $(sc leser "" "0002 0000 0006 01 06 0000 0000") == 00020000000301"86"01 ]] ||
  fehler "s_client Leser schreibt: $(sc leser "" "0002 0000 0006 01 06 0000 0000")"
[[ -z $(sc "" "" "$lesen") ]] || fehler "s_client ohne Zertifikat bekommt eine Antwort"
[[ -z $(sc bediener "-tls1_1 -cipher DEFAULT@SECLEVEL=0" "$lesen") ]] || fehler "TLS 1.1 wird angenommen"
echo "openssl s_client: Leser liest, Schreiben 86 01, ohne Zertifikat und mit TLS 1.1 keine Antwort"

# libmodbus (mbpoll) through socat: a plain port locally, TLS to the program.
sport=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
socat "TCP-LISTEN:$sport,bind=127.0.0.1,reuseaddr,fork" \
  "OPENSSL:127.0.0.1:$port,cert=$z/bediener.pem,key=$z/bediener.key,cafile=$z/ca.pem" 2>"$E2E_TMP/socat.log" &
SOCAT_PID=$!
trap 'kill $SOCAT_PID 2>/dev/null || true; e2e_ende' EXIT
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$sport") 2>/dev/null && break; sleep 0.1; done
mbpoll -m tcp -a 1 -p "$sport" -0 -o 3 -t 4 -r 0 127.0.0.1 0x11 0x22 2>&1 | grep -q "Written 2 references" ||
  fehler "mbpoll über socat schreibt nicht: $(cat "$E2E_TMP/socat.log")"
v=$(mbpoll -m tcp -a 1 -p "$sport" -0 -o 3 -t 3 -r 0 -c 2 -1 127.0.0.1 2>&1 | sed -n 's/^\[[0-9]*\]:[[:space:]]*\([0-9]*\).*/\1/p' | xargs)
[[ $v == "17 34" ]] || fehler "mbpoll über socat liest $v"
echo "libmodbus über socat OPENSSL: Bediener schreibt 11/22 und liest sie über die Rückkopplung"

# A connection that never starts its handshake is dropped after the time limit.
/usr/bin/python3 - "$port" <<'PY' || fehler "ein stummer Handshake wird nicht getrennt"
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.settimeout(12)
t = time.monotonic()
try:
    weg = s.recv(1) == b""
except ConnectionResetError:
    weg = True
except socket.timeout:
    weg = False
print(f"stummer Handshake: getrennt nach {time.monotonic() - t:.1f} s")
sys.exit(0 if weg else 1)
PY
grep -q "abgewiesen: die unbekannte Rolle „Gast“" "$E2E_TMP/app.log" || fehler "keine Meldung zur Rolle Gast: $(cat "$E2E_TMP/app.log")"
grep -q "abgewiesen: keine Rolle" "$E2E_TMP/app.log" || fehler "keine Meldung zum Zertifikat ohne Rolle"
echo "TLS: alles geprüft"
