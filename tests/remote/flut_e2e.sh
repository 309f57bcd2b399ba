#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One pipelining Modbus writer against the real program, headless, both
# sides automatic at 1 ms from a settings file, the simulated module in
# loopback: the cycles keep at least half their rate (flut_peer.py).
# Arguments: yrn-win [seconds].
source "$(dirname "$0")/../e2e/e2e_lib.sh"
programm=$1 dauer=${2:-10} port=""
hier=$(cd "$(dirname "$0")" && pwd)

/usr/bin/python3 - "$E2E_TMP/BETRIEB.INI" <<'PY'
import sys
zeilen = ["[Adresse der parallelen Schnittstelle]", "0378", None,
          "[Automatikbetrieb für den Eingangskanal]", "1", None,
          "[Automatikbetrieb für den Ausgangskanal]", "1", None,
          "[Zeitintervall Eingangskanal Automatik]", "1", None,
          "[Zeitintervall Ausgangskanal Automatik]", "1", None, None]
with open(sys.argv[1], "wb") as f:
    for z in zeilen:
        f.write((z.ljust(48) if z is not None else "").encode("cp1252") + b"\r\n")
PY
"$programm" --headless --simulate=loopback --modbus=127.0.0.1:0 --settings="$E2E_TMP/BETRIEB.INI" \
  2>"$E2E_TMP/app.log" &
APP_PID=$!
for _ in $(seq 100); do
  port=$(sed -n 's/.*Modbus-Server auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$E2E_TMP/app.log" | head -n1)
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || fehler "der Modbus-Server meldet keinen Port: $(cat "$E2E_TMP/app.log")"
sleep 0.5
/usr/bin/python3 "$hier/flut_peer.py" "$port" "$dauer" || fehler "Flut; das Programm meldete: $(tail -n 20 "$E2E_TMP/app.log")"
kill -0 "$APP_PID" 2>/dev/null || fehler "das Programm lief nicht bis zum Ende"
echo "Flut: beide Seiten halten ihren Takt"
