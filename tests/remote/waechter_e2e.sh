#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The communication watchdog with a real master that falls silent
# (pymodbus), against the real program headless on the simulated module;
# then the safe state on the ordered end (SIGTERM) and the options' faults.
# Arguments: yrn-win, the directory of waechter_peer.py.
source "$(dirname "$0")/../e2e/e2e_lib.sh"
programm=$1 hier=$2 port=""
braucht python3
ms=500

"$programm" --headless --simulate --modbus=127.0.0.1:0 --waechter=$ms --sicherer-zustand=A0=00,A1=----0101 \
  2>"$E2E_TMP/app.log" &
APP_PID=$!
for _ in $(seq 100); do
  port=$(sed -n 's/.*Modbus-Server auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$E2E_TMP/app.log" | head -n1)
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || fehler "kein Modbus-Port: $(cat "$E2E_TMP/app.log")"
/usr/bin/python3 "$hier/waechter_peer.py" "$port" "$ms" || fehler "pymodbus: $(cat "$E2E_TMP/app.log")"
grep -q "Kommunikationswächter abgelaufen: der Modbus-Master hat $ms ms lang geschwiegen; sicherer Zustand ausgegeben (A0=00, A1=----0101)" \
  "$E2E_TMP/app.log" || fehler "keine Meldung des abgelaufenen Wächters: $(cat "$E2E_TMP/app.log")"

# The ordered end writes the safe state and says so.
kill -TERM "$APP_PID"
wait "$APP_PID" || fehler "Ende auf SIGTERM mit Status $?"
APP_PID=""
grep -q "sicherer Zustand ausgegeben (A0=00, A1=----0101)\.$" "$E2E_TMP/app.log" ||
  fehler "kein sicherer Zustand beim geordneten Ende: $(cat "$E2E_TMP/app.log")"
echo "SIGTERM: sicherer Zustand ausgegeben"

# Faults in the options end with status 2 and a German reason.
fall() {  # expected text, then the options
  local soll=$1 aus rc
  shift
  set +e
  aus=$("$programm" "$@" 2>&1 >/dev/null)
  rc=$?
  set -e
  [[ $rc -eq 2 && $aus == *"$soll"* ]] || fehler "$* → $rc: $aus"
}
fall "ist keine Zeit zwischen 100 und 60000" --headless --simulate --waechter=50 --sicherer-zustand=A0=00
fall "braucht einen sicheren Zustand" --headless --simulate --waechter=1000
fall "gilt nur für alle vier Bits" --headless --simulate --sicherer-zustand=A0=1-------
fall "gilt nur mit --modbus oder --mqtt" --simulate --waechter=1000 --sicherer-zustand=A0=00
echo "Optionen: Fehler mit Status 2"

# The stop step on the simulated module: nothing to write, status 0.
"$programm" --nur-sicherer-zustand --simulate --sicherer-zustand=A0=00 || fehler "--nur-sicherer-zustand --simulate"
echo "Wächter: alles geprüft"
