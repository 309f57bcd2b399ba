#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The sigrok chain through the real program: a Modbus client sends a
# 100-baud serial line (8N1, 10 ms per bit) as A0.0, the loopback module
# brings it to E0.0, the Zeitverlauf's fast capture (falling edge of E0.0)
# records it, "Speichern für sigrok…" writes the session file through the
# window's file dialog; sigrok-cli's UART decoder must read the bytes sent,
# and PulseView must load the file without error. E2E_BILDER=dir keeps
# screenshots of the Zeitverlauf and of PulseView.
[[ -n ${E2E_EIGENER_BUS:-} ]] || E2E_EIGENER_BUS=1 exec dbus-run-session -- "$0" "$@"
source "$(dirname "$0")/e2e_lib.sh"
programm=$1
export LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR=$E2E_TMP/lauf HOME=$E2E_TMP/heim XDG_CONFIG_HOME=$E2E_TMP/konf XDG_DATA_HOME=$E2E_TMP/daten
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$E2E_TMP/aus"
braucht sigrok-cli pulseview python3 xdotool
text=YRN

x_starten
"$programm" --simulate=loopback --modbus=127.0.0.1:0 >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
kanal=$(fenster_warten Kanalsteuerung 30)
warte_bis 10 grep -q "Modbus-Server auf" "$E2E_TMP/app.log" || fehler "kein Modbus-Server: $(cat "$E2E_TMP/app.log")"
port=$(grep -o "Modbus-Server auf 127\.0\.0\.1:[0-9]*" "$E2E_TMP/app.log" | head -n1 | sed 's/.*://')
sleep 1

# Writes A0 = the bits of the text as a serial line, one FC6 write of
# holding register 0 every 10 ms at absolute times; every answer must be
# the write echoed (no exception). Without a text: the idle level only.
senden() {
  python3 - "$port" "${1:-}" <<'PY'
import socket, struct, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
bits = []
for c in sys.argv[2].encode():
    bits += [0] + [(c >> i) & 1 for i in range(8)] + [1]
t0 = time.monotonic() + 0.05
for n, b in enumerate(bits + [1, 1]):
    time.sleep(max(0, t0 + n * 0.01 - time.monotonic()))
    s.sendall(struct.pack(">HHHBBHH", n + 1, 0, 6, 1, 6, 0, b))
    a = s.recv(12)
    if len(a) != 12 or a[7] != 6:
        sys.exit("Antwort auf Schreiben %d: %s" % (n + 1, a.hex()))
PY
}
senden || fehler "die Ruhelage lässt sich nicht schreiben"  # the line idles high

zv=$(extras_oeffnen "$kanal" z Zeitverlauf)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$zv")"
zx=$X zy=$Y
# Trigger: falling edge (the first start bit) of E0.0, the bit shown first;
# duration 1 s, 10 % before the trigger, as the window starts.
xdotool key alt+u Down Down

# One attempt: capture, send, save, decode; prints the bytes decoded. The
# client keeps the line's time, so on a machine loaded past its cores a
# late write can spoil a bit: three attempts, each the whole chain.
versuch() {
  local n=$1 datei=$E2E_TMP/aus/seriell-$1.sr dlg
  klick $((zx + 300)) $((zy + 40))  # the line above the buttons: focus, nothing else
  xdotool key alt+s
  sleep 0.5
  senden "$text" >&2 || return 1
  sleep 3  # the capture's second after the trigger, and its result
  xdotool key alt+g
  dlg=$(fenster_warten "Speichern für sigrok" 10)
  sleep 0.5
  xdotool key ctrl+a
  tippen "$datei"
  xdotool key Return
  warte_bis 10 test -s "$datei" || { bild; [[ -n ${E2E_BILDER:-} ]] && cp "$E2E_TMP/shot.png" "$E2E_BILDER/ohne-datei-$n.png"; fehler "keine Datei gespeichert"; }
  warte_bis 5 bash -c "! xdotool search --onlyvisible --name '^Speichern für sigrok\$' >/dev/null 2>&1" || true
  sigrok-cli -i "$datei" -P uart:rx=E0_0:baudrate=100 -A uart=rx-data 2>"$E2E_TMP/sigrok-$n.log" \
    | while read -r kanal wert; do [[ $kanal == uart-1: && $wert =~ ^[0-9A-Fa-f]{2}$ ]] && printf "\\x$wert"; done
}
ergebnis=""
for n in 1 2 3; do
  ergebnis=$(versuch "$n") || true
  [[ $ergebnis == "$text" ]] && break
  echo "Versuch $n: $(printf %s "$ergebnis" | od -An -tx1)" >&2
  [[ -n ${E2E_BILDER:-} && -f $E2E_TMP/aus/seriell-$n.sr ]] && cp "$E2E_TMP/aus/seriell-$n.sr" "$E2E_BILDER/"
done
if [[ -n ${E2E_BILDER:-} ]]; then bild; cp "$E2E_TMP/shot.png" "$E2E_BILDER/zeitverlauf-seriell.png"; fi
[[ $ergebnis == "$text" ]] || { bild; fehler "sigrok liest „$ergebnis“ statt „$text“"; }
datei=$E2E_TMP/aus/seriell-$n.sr

# PulseView opens the same file: its session reads the logic data to the
# end, and it reports no error.
pulseview -c -l 4 -i "$datei" >"$E2E_TMP/pulseview.log" 2>&1 &
pv=$!
warte_bis 60 grep -q "Received SR_DF_END packet\|session error" "$E2E_TMP/pulseview.log" \
  || { kill "$pv"; fehler "PulseView lädt nicht: $(tail -n 20 "$E2E_TMP/pulseview.log")"; }
sleep 2
bild
[[ -n ${E2E_BILDER:-} ]] && cp "$E2E_TMP/shot.png" "$E2E_BILDER/pulseview-seriell.png"
kill "$pv" 2>/dev/null || true
wait "$pv" 2>/dev/null || true
grep -q "Setting sessionfile to '$datei'" "$E2E_TMP/pulseview.log" || fehler "PulseView hat die Datei nicht geöffnet"
grep -q "Received SR_DF_LOGIC packet" "$E2E_TMP/pulseview.log" || fehler "PulseView liest keine Logikdaten"
if grep -i "session error\|error:" "$E2E_TMP/pulseview.log"; then fehler "PulseView meldet einen Fehler"; fi
echo "sigrok-cli liest „$ergebnis“, PulseView lädt die Datei"
