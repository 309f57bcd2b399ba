#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# mbpoll and pymodbus against the real program with the simulated module in
# loopback (A0 -> E0, A1 -> E1): every table, bit by bit, the exception
# codes, 16 clients polling at once, bad input; windowed under Xvfb, where
# the window must show what a client wrote and still take clicks after the
# bad input, or headless, with a settings file at start and the ordered end
# on SIGTERM.
# The program binds a free port (--modbus=127.0.0.1:0) and reports it, so
# two runs at once never collide.
# Arguments: fenster|kopflos, yrn-win.
source "$(dirname "$0")/../e2e/e2e_lib.sh"
art=$1 programm=$2 port=""
hier=$(cd "$(dirname "$0")" && pwd)

mb() {  # mbpoll on the program: options, then "--" and the values to write
  local opt=()
  while [[ $# -gt 0 && $1 != -- ]]; do opt+=("$1"); shift; done
  [[ $# -gt 0 ]] && shift
  mbpoll -m tcp -a 1 -p "$port" -0 -o 2 "${opt[@]}" 127.0.0.1 "$@" 2>&1 || true
}
werte() {  # reads COUNT values of table TYPE from REF; prints them on one line
  mb -t "$1" -r "$2" -c "$3" -1 | sed -n 's/^\[[0-9]*\]:[[:space:]]*\(-\{0,1\}[0-9]*\).*/\1/p' | tr '\n' ' ' | sed 's/ $//'
}
ein_werte() {  # an input read that must give $4; headless the input side runs, so up to 1 s
  local v n=1
  [[ $art == kopflos ]] && n=100
  for ((k = 0; k < n; k++)); do
    v=$(werte "$1" "$2" "$3")
    [[ $v == "$4" ]] && break
    sleep 0.01
  done
  echo "$v"
}
bits() {  # the 16 bits of a value, lowest first
  local w=$1 i out=""
  for ((i = 0; i < 16; i++)); do out+="$(((w >> i) & 1)) "; done
  echo "${out% }"
}
port_warten() {  # the port the program reports on stderr
  for _ in $(seq 100); do
    port=$(sed -n 's/.*Modbus-Server auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$E2E_TMP/app.log" | head -n1)
    [[ -n $port ]] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  fehler "der Modbus-Server meldet keinen offenen Port: $(cat "$E2E_TMP/app.log")"
}

if [[ $art == fenster ]]; then
  x_starten
  "$programm" --simulate=loopback --modbus=127.0.0.1:0 >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  port_warten
  fenster=$(fenster_warten Kanalsteuerung 30)
  sleep 1
  kanal_ursprung "$fenster"
else
  # Input side automatic at 5 ms from a program settings file.
  /usr/bin/python3 - "$E2E_TMP/BETRIEB.INI" <<'PY'
import sys
zeilen = ["[Adresse der parallelen Schnittstelle]", "0378", None,
          "[Automatikbetrieb für den Eingangskanal]", "1", None,
          "[Automatikbetrieb für den Ausgangskanal]", "0", None,
          "[Zeitintervall Eingangskanal Automatik]", "5", None,
          "[Zeitintervall Ausgangskanal Automatik]", "1", None, None]
with open(sys.argv[1], "wb") as f:
    for z in zeilen:
        f.write((z.ljust(48) if z is not None else "").encode("cp1252") + b"\r\n")
PY
  "$programm" --headless --simulate=loopback --modbus=127.0.0.1:0 --settings="$E2E_TMP/BETRIEB.INI" \
    2>"$E2E_TMP/app.log" &
  APP_PID=$!
  port_warten
  grep -q "Modbus-Server auf 127.0.0.1:$port (jede Geräteadresse), ohne Anmeldung" "$E2E_TMP/app.log" || fehler "Startmeldung fehlt"
  sleep 0.5
  rate=$(werte 3 2 1)
  ((${rate:-0} > 0)) || fehler "die Eingangsseite läuft nicht an (Rate $rate)"
  echo "Eingangsseite aus der Einstellungsdatei: $rate Zyklen/s"
fi

# The tables.
mb -t 4 -r 0 -- 0x5A 0xC3 | grep -q "Written 2 references" || fehler "A0/A1 schreiben"
v=$(ein_werte 3 0 2 "90 195"); [[ $v == "90 195" ]] || fehler "E0/E1 nicht 90 195: $v"
[[ $(werte 4 0 2) == "90 195" ]] || fehler "A0/A1 nicht 90 195"
[[ $(werte 0 0 16) == "$(bits 0xC35A)" ]] || fehler "Coils: $(werte 0 0 16)"
v=$(ein_werte 1 0 16 "$(bits 0xC35A)"); [[ $v == "$(bits 0xC35A)" ]] || fehler "Discrete Inputs: $v"
echo "mbpoll: A0/A1 = 5A/C3 geschrieben, E0/E1, Coils und Discrete Inputs gelesen"
# libmodbus's own TCP default unit id 255, and 0: answered like 1.
for a in 0 255; do
  v=$(mbpoll -m tcp -a "$a" -p "$port" -0 -o 2 -t 4 -r 0 -c 2 -1 127.0.0.1 2>&1 |
      sed -n 's/^\[[0-9]*\]:[[:space:]]*\([0-9]*\).*/\1/p' | tr '\n' ' ')
  [[ $v == "90 195 " ]] || fehler "Geräteadresse $a: $v"
done
echo "mbpoll: Geräteadressen 0 und 255 beantwortet"

if [[ $art == fenster ]]; then
  # The window shows the write and the read at once.
  bild
  farbe() { pixel "$(px $(($1 + 97)))" "$(py $(($2 + $3 * 315 + 150)))"; }
  blau="0 0 255" weiss="255 255 255"
  [[ $(farbe 4470 570 1) == "$blau" && $(farbe 4470 570 0) == "$weiss" ]] || fehler "A0 zeigt den Schreibvorgang nicht"
  [[ $(farbe 735 555 3) == "$blau" && $(farbe 735 555 2) == "$weiss" ]] || fehler "E0 zeigt den Lesevorgang nicht"
  cp "$E2E_TMP/shot.png" "${E2E_SHOT_KEEP:-/tmp}/modbus-fenster.png" 2>/dev/null || true
  echo "Fenster: A0 und E0 zeigen 5A"
fi

# Bit by bit, through the loopback.
mb -t 4 -r 0 -- 0 0 >/dev/null
for ((i = 0; i < 16; i++)); do
  mb -t 0 -r "$i" -- 1 | grep -q "Written 1 references" || fehler "Coil $i setzen"
  v=$(ein_werte 1 0 16 "$(bits $((1 << i)))"); [[ $v == "$(bits $((1 << i)))" ]] || fehler "Discrete Input $i allein: $v"
  mb -t 0 -r "$i" -- 0 >/dev/null
done
echo "mbpoll: 16 Coils einzeln, je genau ein Discrete Input"

# Exception codes mbpoll can provoke (01 needs a function mbpoll does not send: pymodbus).
mb -t 0 -r 16 -1 | grep -q "Illegal data address" || fehler "Coil 16: Ausnahme 02 erwartet"
mb -t 3 -r 6 -c 2 -1 | grep -q "Illegal data address" || fehler "Input Register 5..6: Ausnahme 02 erwartet"
mb -t 4 -r 0 -- 300 | grep -q "Illegal data value" || fehler "Register 300: Ausnahme 03 erwartet"
echo "mbpoll: Ausnahmen 02 und 03"

# 16 clients at once, each polling 16 discrete inputs every 10 ms for 2 s.
mb -t 4 -r 0 -- 0xA5 0x3C >/dev/null
pids=()
for ((j = 0; j < 16; j++)); do
  timeout 2 mbpoll -m tcp -a 1 -p "$port" -0 -o 2 -l 10 -t 1 -r 0 -c 16 127.0.0.1 >"$E2E_TMP/poll$j" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
for ((j = 0; j < 16; j++)); do
  n=$(grep -c "^\[0\]:" "$E2E_TMP/poll$j" || true)
  ! grep -q "failed" "$E2E_TMP/poll$j" || fehler "Client $j: $(grep -m1 failed "$E2E_TMP/poll$j")"
  ((n >= 20)) || fehler "Client $j kam nur zu $n Abfragen"
done
echo "mbpoll: 16 Clients gleichzeitig ohne Fehler"

# pymodbus: tables, bits, every exception, 16 clients, bad input, RSS.
/usr/bin/python3 "$hier/modbus_peer.py" "$port" "$APP_PID" $([[ $art == kopflos ]] && echo laufend) \
  || fehler "pymodbus; das Programm meldete: $(tail -n 20 "$E2E_TMP/app.log")"

if [[ $art == fenster ]]; then
  # Still responsive: a click on A0.0 reaches the window and the model.
  klick "$(px $((4470 + 97)))" "$(py $((570 + 97)))"
  [[ $(werte 0 0 1) == 1 ]] || fehler "das Fenster nimmt nach den schlechten Eingaben keinen Klick mehr an"
  echo "Fenster: nimmt danach noch Klicks an"
  kill -TERM "$APP_PID"
else
  # A second server on the same port: headless it has nothing to serve, so
  # it ends at once with the cause, instead of running without its socket.
  set +e
  timeout 20 "$programm" --headless --simulate --modbus="127.0.0.1:$port" 2>"$E2E_TMP/zweit.log"
  rc=$?
  set -e
  ((rc == 1)) || fehler "zweiter Server auf demselben Port: Ende mit $rc statt 1"
  grep -q "Der Modbus-Server kann 127.0.0.1:$port nicht öffnen: der Port ist schon belegt" "$E2E_TMP/zweit.log" \
    || fehler "keine Meldung für den belegten Port: $(cat "$E2E_TMP/zweit.log")"
  echo "belegter Port: Meldung, Ende mit Status 1"
  # Beyond loopback: said on stderr, with the networks that reach it.
  "$programm" --headless --simulate --modbus=0.0.0.0:0 2>"$E2E_TMP/offen.log" &
  p=$!
  for _ in $(seq 50); do grep -q "läuft ohne Fenster" "$E2E_TMP/offen.log" && break; sleep 0.1; done
  kill -TERM "$p"; wait "$p" || true
  grep -q "Achtung: Der Modbus-Server auf 0.0.0.0:[0-9]* ist nicht nur von diesem Rechner aus erreichbar und hat keine Anmeldung" \
    "$E2E_TMP/offen.log" || fehler "keine Warnung für 0.0.0.0: $(cat "$E2E_TMP/offen.log")"
  echo "0.0.0.0: Warnung ohne Anmeldung"
  # SIGHUP and SIGINT end in order as SIGTERM does; a vanished stderr reader
  # (SIGPIPE) ends nothing.
  for sig in HUP INT; do
    "$programm" --headless --simulate --modbus=127.0.0.1:0 2>"$E2E_TMP/sig.log" &
    p=$!
    for _ in $(seq 50); do grep -q "läuft ohne Fenster" "$E2E_TMP/sig.log" && break; sleep 0.1; done
    kill -"$sig" "$p"
    set +e; wait "$p"; rc=$?; set -e
    ((rc == 0)) || fehler "SIG$sig: Ende mit $rc"
    grep -q "beendet (SIG$sig)" "$E2E_TMP/sig.log" || fehler "SIG$sig ohne geordnetes Ende: $(cat "$E2E_TMP/sig.log")"
  done
  mkfifo "$E2E_TMP/rohr"
  "$programm" --headless --simulate --modbus=127.0.0.1:0 2>"$E2E_TMP/rohr" &
  p=$!
  exec 4<"$E2E_TMP/rohr"
  head -n 2 <&4 >/dev/null
  exec 4<&-  # the reader goes away; the next message would raise SIGPIPE
  sleep 0.3
  kill -0 "$p" 2>/dev/null || fehler "ohne Leser der Standardfehlerausgabe endet das Programm"
  kill -TERM "$p"
  set +e; wait "$p"; rc=$?; set -e
  ((rc == 0)) || fehler "SIGTERM ohne Leser: Ende mit $rc"
  echo "SIGHUP, SIGINT: geordnetes Ende; ohne Leser der Fehlerausgabe läuft es weiter"
  kill -TERM "$APP_PID"
fi
set +e
wait "$APP_PID"; rc=$?
set -e
APP_PID=""
((rc == 0)) || fehler "SIGTERM: Ende mit $rc"
[[ $art == fenster ]] || grep -q "beendet (SIGTERM)" "$E2E_TMP/app.log" || fehler "SIGTERM ohne geordnetes Ende"
echo "SIGTERM: geordnetes Ende"
