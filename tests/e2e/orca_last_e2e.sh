#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Orca under load: all 16 outputs switch every 100 ms (a Modbus client
# writes them), both sides run automatically at 1 ms on the simulated
# module with its test plug, so all 32 bits change ten times a second.
# A Tab between two name fields must still be spoken at once (the lag is
# measured and printed; more than 1 s fails), and 5 s after the load has
# ended Orca has nothing left to say: it is silent, and the next Tab is
# spoken at once; started as root, the note the program shows at start is
# spoken when it appears. Prints the program's accessibility events per second
# under the load. Orca runs as in orca_e2e.sh.
source "$(dirname "$0")/e2e_lib.sh"
programm=$1
hier=$(cd "$(dirname "$0")" && pwd)

x_starten
export XDG_RUNTIME_DIR=$E2E_TMP/lauf XDG_CONFIG_HOME=$E2E_TMP/konf HOME=$E2E_TMP/heim
export XDG_DATA_HOME=$E2E_TMP/daten XDG_CACHE_HOME=$E2E_TMP/zwischen
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/speech-dispatcher" "$HOME" "$E2E_TMP/orca"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'KONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
KONF
export GSETTINGS_BACKEND=memory QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
export LOG=$E2E_TMP/orca.log
# Program settings: both sides automatic, 1 ms.
python3 - "$E2E_TMP/EINST.INI" <<'PY'
import sys
zeilen = ["[Adresse der parallelen Schnittstelle]", "0378", "", "[Automatikbetrieb für den Eingangskanal]", "1", "",
          "[Automatikbetrieb für den Ausgangskanal]", "1", "", "[Zeitintervall Eingangskanal Automatik]", "1", "",
          "[Zeitintervall Ausgangskanal Automatik]", "1", ""]
with open(sys.argv[1], "wb") as f:
    for z in zeilen:
        f.write((z.ljust(48) + "\r\n" if z else "\r\n").encode("cp1252"))
PY

dbus-run-session -- bash -c '
  source "$1"
  programm=$2 hier=$3 einst=$4
  orca_python=$(sed -n "1s/^#! *//p" /usr/bin/orca)
  script -qfec "exec $orca_python \"$hier/orca_start.py\" -u \"$E2E_TMP/orca\" --debug-file=/dev/stdout" "$LOG" \
    >/dev/null 2>&1 </dev/null &
  ORCA=$!
  trap "kill $ORCA 2>/dev/null; e2e_ende" EXIT
  gesagt() { local n; n=$(grep -c "SPEECH OUTPUT: .$1" "$LOG" 2>/dev/null); echo "${n:-0}"; }
  sprache() { local n; n=$(grep -c "SPEECH OUTPUT:" "$LOG" 2>/dev/null); echo "${n:-0}"; }
  warten_auf() {  # text, count, seconds
    for _ in $(seq $((${3:-15} * 20))); do
      (( $(gesagt "$1") >= $2 )) && return 0
      sleep 0.05
    done
    echo "--- Orca sprach:" >&2
    grep "SPEECH OUTPUT" "$LOG" | tail -n 20 >&2 || true
    fehler "Orca sagt nicht \"$1\" (${2}. Mal)"
  }
  # A Tab to the next field and the time until Orca names it, in ms.
  tab_zeit() {  # text of the next field
    local n t0 t1
    n=$(gesagt "$1")
    t0=$(date +%s%N)
    xdotool key Tab
    warten_auf "$1" $((n + 1)) 30
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
  }
  # Orca first, so that it sees the program start: as root the program
  # says so in a note that must be spoken when it appears.
  for _ in $(seq 300); do
    grep -q "SPEECH OUTPUT: .Screen reader on" "$LOG" 2>/dev/null && break
    sleep 0.1
  done
  "$programm" --simulate=loopback --modbus=127.0.0.1:0 --settings="$einst" >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  for _ in $(seq 300); do
    fenster=$(xdotool search --onlyvisible --name "^Kanalsteuerung\$" 2>/dev/null | head -n1 || true)
    [[ -n $fenster ]] && break
    sleep 0.1
  done
  [[ -n $fenster ]] || fehler "die Kanalsteuerung erscheint nicht"
  if [[ $(id -u) -eq 0 ]]; then
    for _ in $(seq 300); do
      box=$(xdotool search --onlyvisible --name "^Hinweis\$" 2>/dev/null | head -n1 || true)
      [[ -n $box ]] && break
      sleep 0.05
    done
    [[ -n $box ]] || fehler "kein Hinweis beim Start als root"
    t0=$(date +%s%N)
    warten_auf ".*Administratorrechten" 1 30
    t1=$(date +%s%N)
    echo "Hinweis beim Start gesprochen $(((t1 - t0) / 1000000)) ms nach seinem Erscheinen"
    (( (t1 - t0) / 1000000 <= 3000 )) || fehler "der Hinweis beim Start kam erst nach $(((t1 - t0) / 1000000)) ms"
    hinweis_schliessen "$box"
  fi
  port=""
  for _ in $(seq 100); do
    port=$(sed -n "s/.*Modbus-Server auf 127\.0\.0\.1:\([0-9]*\).*/\1/p" "$E2E_TMP/app.log" | head -n1)
    [[ -n $port ]] && break
    sleep 0.1
  done
  [[ -n $port ]] || fehler "kein Modbus-Port: $(cat "$E2E_TMP/app.log")"
  for _ in $(seq 18); do xdotool key Tab; sleep 0.1; done
  for _ in $(seq 50); do
    (( $(gesagt "A0.2 ist") >= 1 )) && break
    sleep 0.1
  done
  sleep 1
  /usr/bin/python3 "$hier/last.py" "$port" 20 "$E2E_TMP/ende" >"$E2E_TMP/last.log" 2>&1 &
  LAST=$!
  sleep 5
  lag1=$(tab_zeit "A0.3 ist")
  sleep 4
  lag2=$(tab_zeit "A0.4 ist")
  wait $LAST || fehler "Last: $(cat "$E2E_TMP/last.log")"
  cat "$E2E_TMP/last.log"
  # 5 s after the load Orca is silent ...
  sleep 5
  vorher=$(sprache)
  sleep 2
  nachher=$(sprache)
  (( nachher == vorher )) || { grep "SPEECH OUTPUT" "$LOG" | tail -n $((nachher - vorher)) >&2; \
    fehler "Orca spricht 5 s nach der Last noch: $((nachher - vorher)) Ausgaben in 2 s"; }
  # ... and the next Tab is spoken at once.
  lag3=$(tab_zeit "A0.5 ist")
  echo "Tab unter Last gesprochen nach $lag1 ms und $lag2 ms; 5 s nach der Last still, Tab nach $lag3 ms"
  for l in $lag1 $lag2 $lag3; do
    (( l <= 1000 )) || fehler "ein Tab kam erst nach $l ms zu Wort (mehr als 1 s)"
  done
' _ "$(dirname "$0")/e2e_lib.sh" "$programm" "$hier" "$E2E_TMP/EINST.INI"
