#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sequence programs in the real program.
#   fenster: under Xvfb, the traffic light on the simulated module in
#     loopback, restarted by Modbus while the Zeitverlauf records; its CSV
#     export, saved through the window, shows each step's outputs for the
#     step's time and the step markers. Then the jog example, its condition
#     driven by a switch of the module simulator, and its timeout.
#   kopflos: the mixing tank (a step chain) runs headless on the loopback
#     module, its outputs checked through Modbus; a bad program file stops the start (exit 2, the faulty lines
#     named); the traffic light headless, commanded through holding
#     register 2 and watched through input registers 4 and 5 by pymodbus
#     with its default settings.
# The program binds a free Modbus port and reports it.
# Arguments: fenster|kopflos, yrn-win, folder of the examples.
source "$(dirname "$0")/../e2e/e2e_lib.sh"
art=$1 programm=$2 beispiele=$3 port=""
export LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR=$E2E_TMP

port_warten() {
  for _ in $(seq 100); do
    port=$(sed -n 's/.*Modbus-Server auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$E2E_TMP/app.log" | head -n1)
    [[ -n $port ]] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  fehler "der Modbus-Server meldet keinen offenen Port: $(cat "$E2E_TMP/app.log")"
}
# Reads COUNT registers of table TYPE (3 input, 4 holding) from REF.
lesen() {
  mbpoll -m tcp -a 1 -p "$port" -0 -t "$1" -r "$2" -c "$3" -1 127.0.0.1 2>&1 \
    | sed -n 's/^\[[0-9]*\]:[[:space:]]*\([0-9]*\).*/\1/p' | tr '\n' ' ' | sed 's/ $//'
}
befehl() { mbpoll -m tcp -a 1 -p "$port" -0 -t 4 -r 2 -1 127.0.0.1 "$1" >/dev/null 2>&1 || fehler "Befehl $1"; }
# Waits until input registers 4, 5 (step, state) read "$1".
zustand_warten() {
  local v=""
  for _ in $(seq "${2:-100}"); do
    v=$(lesen 3 4 2)
    [[ $v == "$1" ]] && return 0
    sleep 0.1
  done
  fehler "Schritt/Zustand $v, erwartet $1"
}

if [[ $art == kopflos ]]; then
  printf 'YRN-WIN Ablaufprogramm 1\n1 A0=-------1 A1=-------- nach 0 s weiter\n2 A0=------x- A1=-------- nach 1 s springe 7\n' \
    >"$E2E_TMP/FALSCH.ABL"
  for f in fenster kopflos; do
    opt=(--simulate "--programm=$E2E_TMP/FALSCH.ABL")
    [[ $f == kopflos ]] && opt+=(--headless --modbus=127.0.0.1:0)
    rc=0
    QT_QPA_PLATFORM=offscreen "$programm" "${opt[@]}" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || rc=$?
    ((rc == 2)) || fehler "$f: Exit $rc statt 2 bei fehlerhaftem Programm"
    grep -q "Zeile 2: Die Zeit „0 s“" "$E2E_TMP/err" || fehler "$f: Zeile 2 nicht genannt: $(cat "$E2E_TMP/err")"
    grep -q "Zeile 3: „A0=--------“ erwartet" "$E2E_TMP/err" || fehler "$f: Zeile 3 nicht genannt"
  done
  # One step: said in the singular.
  printf 'YRN-WIN Ablaufprogramm 1\n1 A0=-------1 A1=-------- nach 1 h ende\n' >"$E2E_TMP/EINS.ABL"
  "$programm" --headless --simulate --modbus=127.0.0.1:0 --programm="$E2E_TMP/EINS.ABL" >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  port_warten
  grep -q "Ablaufprogramm gestartet (1 Schritt)\." "$E2E_TMP/app.log" || fehler "Einzahl: $(cat "$E2E_TMP/app.log")"
  kill -TERM "$APP_PID"
  wait "$APP_PID" || true
  APP_PID=""
  # Only the version line: no program, refused like any bad file.
  printf 'YRN-WIN Ablaufprogramm 1\n' >"$E2E_TMP/LEER.ABL"
  rc=0
  "$programm" --headless --simulate --modbus=127.0.0.1:0 --programm="$E2E_TMP/LEER.ABL" >/dev/null 2>"$E2E_TMP/err" || rc=$?
  ((rc == 2)) && grep -q "keinen Schritt" "$E2E_TMP/err" || fehler "nur Kopfzeile: Exit $rc, $(cat "$E2E_TMP/err")"
  rc=0
  "$programm" --headless --simulate --modbus=127.0.0.1:0 --programm="$E2E_TMP/FEHLT.ABL" >/dev/null 2>"$E2E_TMP/err" || rc=$?
  ((rc == 2)) && grep -q "FEHLT.ABL" "$E2E_TMP/err" || fehler "fehlende Datei: Exit $rc, $(cat "$E2E_TMP/err")"

  "$programm" --headless --simulate=loopback --modbus=127.0.0.1:0 --programm="$beispiele/AMPEL.ABL" \
    >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  port_warten
  grep -q "Ablaufprogramm gestartet (4 Schritte)" "$E2E_TMP/app.log" || fehler "kein Start gemeldet"
  /usr/bin/python3 - "$port" <<'PY' || fehler "pymodbus: $(cat "$E2E_TMP/app.log")"
import sys, time
from pymodbus.client import ModbusTcpClient

c = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]))
if not c.connect():
    sys.exit("keine Verbindung")

def pruefe(ok, text):
    if not ok:
        print("FEHLER: " + text, file=sys.stderr)
        sys.exit(1)

def stand():  # step, state, A0
    r = c.read_input_registers(4, count=2)
    h = c.read_holding_registers(0, count=1)
    pruefe(not r.isError() and not h.isError(), f"lesen: {r} {h}")
    return r.registers[0], r.registers[1], h.registers[0]

def warten(erwartet, sekunden=5):
    ende = time.monotonic() + sekunden
    while time.monotonic() < ende:
        s = stand()
        if s == erwartet:
            return
        time.sleep(0.02)
    pruefe(False, f"Stand {stand()}, erwartet {erwartet}")

def befehl(b):
    a = c.write_register(2, b)
    pruefe(not a.isError(), f"Befehl {b}: {a}")

warten((1, 1, 1))             # running, step 1: red
befehl(4); warten((1, 2, 1))  # paused
time.sleep(3.5)
pruefe(stand() == (1, 2, 1), "die Pause hält den Schritt nicht")
befehl(4); warten((2, 1, 3), 4)  # resumed: red and yellow after the rest of the 3 s
befehl(2); warten((0, 0, 0))  # stopped: the safe state, all lamps off
befehl(3); warten((1, 2, 1))  # single step: step 1's lamps, halted
befehl(3); warten((2, 2, 3))  # the next step
befehl(1); warten((3, 1, 4), 3)  # resumed: green after the second's wait
a = c.write_register(2, 9)
pruefe(a.isError() and a.exception_code == 3, f"Befehl 9: {a}")
befehl(2); warten((0, 0, 0))
a = c.write_register(2, 4)  # nothing to pause
pruefe(a.isError() and a.exception_code == 4, f"Pause ohne Lauf: {a}")
c.close()
PY
  kill -TERM "$APP_PID"
  wait "$APP_PID" || fehler "Ende mit SIGTERM: Exit $?"
  APP_PID=""
  grep -q "beendet (SIGTERM)" "$E2E_TMP/app.log" || fehler "kein geordnetes Ende"

  # The mixing tank, a step chain, without a window on the loopback module:
  # the test's A1 coils are its inputs E1; its outputs A0 are checked
  # through Modbus at each stage, both charges to the end, then the
  # emergency stop from a running chain.
  "$programm" --headless --simulate=loopback --modbus=127.0.0.1:0 --programm="$beispiele/MISCHBEHAELTER.ABL" \
    >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  port_warten
  /usr/bin/python3 - "$port" <<'PY' || fehler "Mischbehälter: $(cat "$E2E_TMP/app.log")"
import sys, time
from pymodbus.client import ModbusTcpClient

c = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]))
if not c.connect():
    sys.exit("keine Verbindung")

def a0():
    r = c.read_coils(0, count=8)
    return sum(1 << i for i, b in enumerate(r.bits[:8]) if b)

def stand():
    r = c.read_input_registers(4, count=2)
    return tuple(r.registers)

def warten(wert, sek=5, was=""):
    ende = time.monotonic() + sek
    while time.monotonic() < ende:
        if a0() == wert:
            return
        time.sleep(0.02)
    sys.exit(f"{was}: A0 {a0():02X} statt {wert:02X}, Schritt/Zustand {stand()}")

def e1(bit, an):
    c.write_coil(8 + bit, an)

def charge(nr):
    warten(0x89, was=f"Charge {nr}: Füllen A und Heizen zugleich")
    e1(3, False)
    e1(1, True)
    warten(0x8A, was=f"Charge {nr}: Füllen B")
    e1(2, True)
    warten(0x88, was=f"Charge {nr}: gefüllt, heizt noch")
    warten(0x84, 5, f"Charge {nr}: rühren nach dem Zusammenführen")
    warten(0x8C, 3, f"Charge {nr}: rühren und nachheizen (D 1 s)")
    warten(0x90, 3, f"Charge {nr}: ablassen")
    # The levels fall while it empties, before the tank reports empty.
    e1(1, False); e1(2, False)

warten(0x00, was="Grundstellung")
if stand() != (1, 1):
    sys.exit(f"läuft nicht in Schritt 1: {stand()}")
e1(0, True); time.sleep(0.1); e1(0, False)
charge(1)
e1(3, True)  # empty: the second charge
charge(2)
e1(3, True)
ende = time.monotonic() + 3
while stand()[1] != 4 and time.monotonic() < ende:
    time.sleep(0.02)
if stand()[1] != 4 or a0() != 0:
    sys.exit(f"nach zwei Chargen nicht beendet: {stand()}, A0 {a0():02X}")
# Again from the start, then the emergency stop while both chains run.
for b in range(4):
    e1(b, False)
c.write_register(2, 1)
warten(0x00, was="wieder Grundstellung")
time.sleep(0.1)
e1(0, True); time.sleep(0.1); e1(0, False)
warten(0x89, was="wieder gestartet")
e1(7, True)
ende = time.monotonic() + 3
while stand()[1] != 5 and time.monotonic() < ende:
    time.sleep(0.02)
if stand()[1] != 5 or a0() != 0:
    sys.exit(f"Not-Aus: {stand()}, A0 {a0():02X}")
c.close()
PY
  grep -q "Not-Aus (E1.7)" "$E2E_TMP/app.log" || fehler "Not-Aus nicht gemeldet: $(cat "$E2E_TMP/app.log")"
  kill -TERM "$APP_PID"
  wait "$APP_PID" || fehler "Mischbehälter: Ende mit SIGTERM: Exit $?"
  APP_PID=""
  exit 0
fi

x_starten
"$programm" --simulate=loopback --modbus=127.0.0.1:0 --programm="$beispiele/AMPEL.ABL" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
port_warten
kanal=$(fenster_warten Kanalsteuerung 30)
sleep 1
zei=$(extras_oeffnen "$kanal" z Zeitverlauf)
# From step 1 again, now that the recording runs.
befehl 2
befehl 1
zustand_warten "1 1"
abl=$(extras_oeffnen "$kanal" a Ablaufprogramm fokus)
# Opened in the middle of the screen.
eval "$(xdotool getwindowgeometry --shell "$abl")"
read -r breite hoehe < <(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')
dx=$((X + WIDTH / 2 - breite / 2)) dy=$((Y + HEIGHT / 2 - hoehe / 2))
((${dx#-} <= 40 && ${dy#-} <= 60)) || fehler "Ablaufprogramm nicht mittig: $X,$Y ${WIDTH}x$HEIGHT auf ${breite}x$hoehe"
sleep 9.5
[[ -n ${E2E_BILDER:-} ]] && import -window "$abl" "$E2E_BILDER/ablaufprogramm-ampel.png"
befehl 2
zustand_warten "0 0"

# The CSV through the Zeitverlauf's own button and save dialog.
xdotool windowfocus --sync "$zei"
sleep 0.3
xdotool key alt+c
dlg=$(fenster_warten "Speichern als CSV" 10)
sleep 0.5
xdotool type --delay 20 "$E2E_TMP/ampel.csv"
xdotool key Return
warte_bis 10 test -s "$E2E_TMP/ampel.csv" || fehler "keine CSV-Datei"
sleep 0.5

/usr/bin/python3 - "$E2E_TMP/ampel.csv" <<'PY' || fehler "CSV"
import sys
zeilen = open(sys.argv[1], encoding="utf-8-sig", newline="").read().split("\r\n")
kopf = zeilen[0].split(";")
ia0, im = kopf.index("A0"), kopf.index("Marke")
aend, marken = [], []
vorher = None
for z in zeilen[1:]:
    if not z:
        continue
    f = z.split(";")
    t = float(f[0].replace(",", "."))
    a0 = int(f[ia0])
    if a0 != vorher:
        aend.append((t, a0))
        vorher = a0
    if f[im]:
        marken.append((t, f[im]))
# From the restart: red 3 s, red and yellow 1 s, green 3 s, yellow 1 s, red ...
plan = {1: 3.0, 3: 1.0, 4: 3.0, 2: 1.0}
folge = [a for _, a in aend]
start = next(i for i in range(len(folge)) if folge[i] == 1 and folge[i + 1:i + 4] == [3, 4, 2])
gemessen = 0
for (t, a), (t2, a2) in zip(aend[start:], aend[start + 1:]):
    if a == 0 or a2 == 0:
        break  # the stop cuts the last step short
    d = t2 - t
    if abs(d - plan[a]) > 0.25:
        sys.exit(f"A0={a} dauerte {d:.3f} s statt {plan[a]} s: {aend}")
    gemessen += 1
if gemessen < 4:
    sys.exit(f"nur {gemessen} Schritte gemessen: {aend}")
texte = [m for _, m in marken]
for s in ("Schritt 1: Rot", "Schritt 2: Rot und Gelb", "Schritt 3: Grün", "Schritt 4: Gelb", "Schritt 0"):
    if not any(s == x or x.startswith(s + " ") or (" · " + s) in x for x in texte):
        sys.exit(f"Marke {s} fehlt: {texte}")
# Each step's marker lies at the change of A0 it caused: the marker is the
# step's time, the change the output cycle that follows it, which a loaded
# machine can hold up for some ms. The first one may cause none: the stop
# and the start from step 1 can fall between two samples, so the recording
# never sees the lamps off.
erste = True
for t, m in marken:
    if m.startswith("Schritt 1"):
        schon_rot = erste and aend[0][1] == 1 and (len(aend) == 1 or aend[1][0] > t)
        if not schon_rot and not any(-0.005 < ta - t < 0.05 and a == 1 for ta, a in aend):
            nah = [(ta, a) for ta, a in aend if abs(ta - t) < 1]
            sys.exit(f"Marke {m} bei {t} ohne Rot: {nah}")
        erste = False
PY
kill "$APP_PID" 2>/dev/null || true
wait "$APP_PID" 2>/dev/null || true

# The jog: the simulator's switch E0.0 is the button, A0.0 the motor, A0.7 the lamp.
"$programm" --simulate --modbus=127.0.0.1:0 --programm="$beispiele/TIPPBETRIEB.ABL" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
port_warten
fenster_warten Kanalsteuerung 30 >/dev/null
sim=$(fenster_warten Modulsimulation 10)
sleep 1
zustand_warten "1 3"
[[ $(lesen 4 0 1) == 0 ]] || fehler "Motor läuft vor dem Taster"
# The switch E0.0 has the focus once the simulator window is active.
eval "$(xdotool getwindowgeometry --shell "$sim")"
klick $((X + 40)) $((Y + 15))
xdotool key space
zustand_warten "2 3" 30
[[ $(lesen 4 0 1) == 1 ]] || fehler "Motor aus trotz Taster"
xdotool key space
zustand_warten "1 3" 30
[[ $(lesen 4 0 1) == 0 ]] || fehler "Motor läuft nach dem Loslassen"
# Held longer than 5 s: motor off, the lamp blinks.
xdotool key space
zustand_warten "2 3" 30
sleep 5.2
a0=$(lesen 4 0 1)
sch=$(lesen 3 4 1)
[[ ($sch == 3 && $a0 == 128) || ($sch == 4 && $a0 == 0) ]] || fehler "nach 5 s: Schritt $sch, A0=$a0"
xdotool key space
zustand_warten "1 3" 30
exit 0
