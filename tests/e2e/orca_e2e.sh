#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What Orca, Debian's screen reader, says in the channel window. Orca runs
# with speech-dispatcher's dummy output module, on a private X server, a
# private session bus (where the accessibility bus starts) and private
# runtime, configuration and home directories; its debug log stands for the
# speech. Keys come from xdotool, as a user presses them:
# - Tab from A0.2 to the name field of A0.3: Orca names the bit and its
#   value 0;
# - Ctrl+Space there switches the bit: Orca says its new value 1, and 0
#   after a second Ctrl+Space;
# - Return moves on to A0.4, which Orca names with its value;
# - the wiring test (Extras, Verdrahtungstest), started with Alt+S on the
#   simulated module with its test plug: when it ends, Orca says the
#   summary "Alle 16 Leitungen in Ordnung." within a few seconds, and the
#   dialog's introduction only once;
# - the input side's interval bar, named "Zeitintervall Eingangskanäle
#   1 ms": Right says 51 (Orca 43 speaks a value change as the bare number
#   where Qt 6.4 gives no value text), Shift+Left 50, and back on the bar
#   its name says "Zeitintervall Eingangskanäle 50 ms";
# - the port dialog's HEX field: its name "Adresse hexadezimal" with the
#   whole address 0378.
source "$(dirname "$0")/e2e_lib.sh"
programm=$1

x_starten
export XDG_RUNTIME_DIR=$E2E_TMP/lauf XDG_CONFIG_HOME=$E2E_TMP/konf HOME=$E2E_TMP/heim
export XDG_DATA_HOME=$E2E_TMP/daten XDG_CACHE_HOME=$E2E_TMP/zwischen
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/speech-dispatcher" "$HOME" "$E2E_TMP/orca"
chmod 700 "$XDG_RUNTIME_DIR"
# Speech goes to the dummy module; nothing needs a sound card.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'KONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
KONF
# Settings in memory: no dconf service, nothing kept.
export GSETTINGS_BACKEND=memory QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
export LOG=$E2E_TMP/orca.log

# Not exec'd: this shell's exit handler ends the X server and removes the
# temporary directory afterwards.
dbus-run-session -- bash -c '
  source "$1"
  programm=$2
  "$programm" --simulate=loopback >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  fenster=$(fenster_warten Kanalsteuerung 30)
  # Before Orca listens to the keys: from E0.0, where the focus starts, to
  # A0.2, 18 fields on.
  for _ in $(seq 18); do xdotool key Tab; sleep 0.05; done
  # Orca starts through orca_start.py, which leaves out the check for other
  # Orcas of the same user: a second test run beside this one has its own.
  # It runs with the Python named in /usr/bin/orca'"'"'s first line, which has
  # Orca'"'"'s modules (a python3 found first on the PATH may not).
  # Orca writes its debug file through a block buffer, so a line can wait
  # there for seconds; on a terminal Python writes each line at once. So
  # the log goes to the terminal that script(1) makes, and from there to
  # the file, line by line.
  orca_python=$(sed -n "1s/^#! *//p" /usr/bin/orca)
  script -qfec "exec $orca_python \"$3\" -u \"$E2E_TMP/orca\" --debug-file=/dev/stdout" "$LOG" \
    >/dev/null 2>&1 </dev/null &
  ORCA=$!
  trap "kill $ORCA 2>/dev/null; e2e_ende" EXIT
  # Each time this text has been spoken once more than before.
  gesagt() { local n; n=$(grep -c "SPEECH OUTPUT: .$1" "$LOG" 2>/dev/null); echo "${n:-0}"; }
  warten_auf() {  # text, how often it must have been spoken by then[, seconds]
    for _ in $(seq $((${3:-15} * 10))); do
      (( $(gesagt "$1") >= $2 )) && return 0
      sleep 0.1
    done
    echo "--- Orca sprach:" >&2
    grep "SPEECH OUTPUT" "$LOG" | tail -n 20 >&2 || true
    fehler "Orca sagt nicht \"$1\" (${2}. Mal)"
  }
  # Orca is ready once it has presented the window it found focused.
  warten_auf "Kanalsteuerung" 1
  # and, mostly, the field that has the focus; a key that comes while Orca
  # still sets itself up is echoed, but what it does goes unsaid.
  for _ in $(seq 50); do
    (( $(gesagt "A0.2 ist 0") >= 1 )) && break
    sleep 0.1
  done
  sleep 1
  xdotool key Tab
  warten_auf "A0.3 ist 0" 1
  xdotool key ctrl+space
  warten_auf "A0.3 ist 1" 1
  xdotool key ctrl+space
  warten_auf "A0.3 ist 0" 2
  xdotool key Return
  warten_auf "A0.4 ist 0" 1
  # Extras, Verdrahtungstest; a menu that a key has not opened (Orca still
  # busy with the one before) is closed and opened again.
  for _ in 1 2 3; do
    xdotool key alt+x
    sleep 0.5
    xdotool key v
    warte_bis 5 xdotool search --onlyvisible --name "^Verdrahtungstest\$" >/dev/null && break
    xdotool key Escape
  done
  warten_auf "Verdrahtungstest dialog" 1
  # Orca has presented the focus in the dialog before the run starts
  # (Orca 43 names the focused list; Orca 48 on Debian 13 says only the
  # dialog and its text, so up to 5 s are given for it, not required).
  for _ in $(seq 50); do
    (( $(gesagt ".*Ergebnis je Leitung") >= 1 )) && break
    sleep 0.1
  done
  sleep 1
  t0=$(date +%s%N)
  xdotool key alt+s
  # Spoken as a notification or with the focus that goes to it.
  warten_auf ".*Alle 16 Leitungen in Ordnung" 1 90
  t1=$(date +%s%N)
  echo "Ergebnis des Verdrahtungstests gesprochen $(((t1 - t0) / 1000000)) ms nach Alt+S (der Test dauert etwa 1 s)"
  # The introduction of the dialog once, not again with the focus.
  einf=$(grep -c "SPEECH OUTPUT: .*Für den Test gehört ein Prüfstecker" "$LOG")
  (( einf == 1 )) || fehler "die Einführung des Verdrahtungstests kam $einf-mal"
  (( (t1 - t0) / 1000000 < 5000 )) || fehler "das Ergebnis kam erst nach $(((t1 - t0) / 1000000)) ms"
  xdotool key Escape
  warte_bis 10 eval "! xdotool search --onlyvisible --name \"^Verdrahtungstest\$\" >/dev/null" \
    || fehler "der Verdrahtungstest geht nicht zu"
  warten_auf "A0.4 ist 0" 2
  # From A0.4 to the interval bar of the input side, 18 fields and buttons on;
  # an arrow says side, value and unit.
  for _ in $(seq 18); do xdotool key Tab; sleep 0.15; done
  warten_auf "Zeitintervall Eingangskanäle 1 ms" 1
  xdotool key Right
  warten_auf "51" 1
  xdotool key shift+Left
  warten_auf "50" 1
  # Back on the bar, its name has the new value.
  xdotool key shift+Tab
  sleep 0.5
  xdotool key Tab
  warten_auf "Zeitintervall Eingangskanäle 50 ms" 1
  # The port dialog: its HEX field by its name, with the whole address.
  xdotool key alt+e
  sleep 0.5
  xdotool key a
  warten_auf "Parallele Schnittstelle" 1
  sleep 0.5
  xdotool key Tab
  sleep 0.3
  xdotool key Tab
  warten_auf "Adresse hexadezimal" 1
  warten_auf "0378 selected" 1
  echo "--- alles, was Orca sprach:"
  grep -o "SPEECH OUTPUT: .[^\"]*" "$LOG" | cut -c1-150
  echo "Orca sprach:"
  grep -o "SPEECH OUTPUT: .\(A0\.[34] ist [01]\|[^\"]*Alle 16 Leitungen\|Zeitintervall[^\"]*\|Adresse hexa\|0378\)[^\"]*" "$LOG" | sed "s/{.*//"
' _ "$(dirname "$0")/e2e_lib.sh" "$programm" "$(cd "$(dirname "$0")" && pwd)/orca_start.py"
