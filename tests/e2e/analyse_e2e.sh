#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Zeitverlauf's analyzer functions through the real window, by keys and
# the mouse (xdotool), read back over AT-SPI (analyse.py): edge jumps for
# cursors A and B, zoom to A–B, a click that snaps to an edge and Alt+click
# that does not, the time axis counted from cursor A, a range dragged out
# with Ctrl, a marker of one's own set, jumped to and removed. A Modbus client writes a square wave on A0.0, the loopback
# module brings it back.
[[ -n ${E2E_EIGENER_BUS:-} ]] || E2E_EIGENER_BUS=1 exec dbus-run-session -- "$0" "$@"
source "$(dirname "$0")/e2e_lib.sh"
programm=$1
hier=$(cd "$(dirname "$0")" && pwd)
braucht python3 xdotool
export LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
export XDG_RUNTIME_DIR=$E2E_TMP/lauf HOME=$E2E_TMP/heim
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"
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

x_starten
"$programm" --simulate=loopback --modbus=127.0.0.1:0 --settings="$E2E_TMP/BETRIEB.INI" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
kanal=$(fenster_warten Kanalsteuerung 30)
warte_bis 10 grep -q "Modbus-Server auf" "$E2E_TMP/app.log" || fehler "kein Modbus-Server: $(cat "$E2E_TMP/app.log")"
port=$(grep -o "Modbus-Server auf 127\.0\.0\.1:[0-9]*" "$E2E_TMP/app.log" | head -n1 | sed 's/.*://')
extras_oeffnen "$kanal" z Zeitverlauf >/dev/null
sleep 1
/usr/bin/python3 "$hier/analyse.py" "$port" || { bild; fehler "siehe oben"; }
