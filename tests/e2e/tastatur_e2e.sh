#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program by keyboard alone, as a user without a mouse works it: no
# pointer event at all, only key presses. Under openbox ("openbox") or
# without any window manager ("ohne"):
# - a name typed into A0.3, saved through the file manager, emptied and
#   loaded back;
# - the typical event: A0.3 switched with Ctrl+Space, both sides in
#   automatic operation with an interval chosen by keys; through the test
#   plug of the simulated module the bit comes back on E0.3;
# - every help and information window and the port dialog opened from the
#   menus and closed by Esc or by Return on "Schließen", Tab leaving the
#   help text; the simulator reached with Ctrl+M and left again;
# - quitting with Datei, Schließen, Return.
# After every window that closes, the keys reach the channel window again.
source "$(dirname "$0")/e2e_lib.sh"
export LC_ALL=C.UTF-8
art=$1
mkdir "$E2E_TMP/bin"
cp "$2" "$E2E_TMP/bin/yrn-win"
ordner=$E2E_TMP/bin
lagtab_laden "$3"

x_starten
setxkbmap -layout de 2>/dev/null || fehler "setxkbmap -layout de ging nicht"
if [[ $art == openbox ]]; then
  openbox_starten
fi

"$ordner/yrn-win" --simulate=loopback >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
kanal=$(fenster_warten Kanalsteuerung 30)
simu=$(fenster_warten Modulsimulation 30)
kanal_ursprung "$kanal"

# The window that gets the keys: the focus, or under a window manager the
# active window.
fokus_bei() {
  [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] && return 0
  [[ $art == openbox && $(xdotool getactivewindow 2>/dev/null) == "$1" ]]
}
fokus_warten() { warte_bis 10 fokus_bei "$1" || fehler "$2 hat die Tastatur nicht"; }
taste() { xdotool key --clearmodifiers "$@"; sleep 0.15; }
tasten() { local n=$1; shift; for _ in $(seq "$n"); do taste "$@"; done; }
zu() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Waits until the window with this title is gone.
zu_warten() { warte_bis 10 zu "$1" || fehler "$1 schließt nicht"; }
feld_hat_text() {
  local x y w h
  read -r x y w h < <(awk -v n="$1" '$1 == "Kanalsteuerung" && $2 == n { print $3, $4, $5, $6 }' "$E2E_TMP/lagtab")
  bild
  [[ $(convert "$E2E_TMP/shot.png" -crop "$((w / 2))x$((h - 6))+$((cx + x + 3))+$((cy + y + 3))" \
        -colorspace Gray -format "%[fx:minima < 0.5]" info:) == 1 ]]
}
feld_leer() { ! feld_hat_text "$1"; }

fokus_warten "$kanal" "Die Kanalsteuerung nach dem Start"

# Name in A0.3: the focus starts in E0.0, and A0.3 is 19 fields on.
tasten 19 Tab
xdotool type --delay 30 "Pumpe"
warte_bis 10 feld_hat_text txtAusKan0_3 || fehler "Name in A0.3 erscheint nicht"

# "Kanalbelegung": the file manager opens with "Datei laden" focused; the
# name field is one step back, "Datei speichern" two on from it.
dateimanager() {  # file name, Tab presses from the name field to the button
  taste alt+e
  taste k
  local dm
  dm=$(fenster_warten Dateimanager 10)
  fokus_warten "$dm" "Der Dateimanager"
  taste shift+Tab
  taste ctrl+a BackSpace
  xdotool type --delay 30 "$1"
  tasten "$2" Tab
  taste Return
  zu_warten Dateimanager
  fokus_warten "$kanal" "Die Kanalsteuerung nach dem Dateimanager"
}
dateimanager TASTATUR.INI 2
[[ -f $ordner/TASTATUR.INI ]] || fehler "TASTATUR.INI fehlt"
grep -q "^A0.3 = Pumpe" "$ordner/TASTATUR.INI" || fehler "TASTATUR.INI ohne den Namen von A0.3"
# Back in A0.3, the name is emptied, then loaded again.
taste ctrl+a BackSpace
warte_bis 10 feld_leer txtAusKan0_3 || fehler "Name in A0.3 bleibt"
dateimanager TASTATUR.INI 1
warte_bis 10 feld_hat_text txtAusKan0_3 || fehler "Geladener Name in A0.3 erscheint nicht"

# The typical event. Ctrl+Space in A0.3 switches the bit on.
taste ctrl+space
farben_warten shaKanA0_3="0 0 255"
# 13 fields on lies "Automatik" of the inputs; the tab order then runs
# comEinHan, cheAusAut, comAusHan, comKanEinLös, comkanAusLös, scrTimEin,
# scrTimAus.
tasten 13 Tab
taste space                 # inputs: Automatik
tasten 2 Tab
taste space                 # outputs: Automatik
tasten 4 Tab
taste Home Right Right      # input interval 101 ms
taste Tab
taste Home Right Right Right Right   # output interval 201 ms
tasten 4 shift+Tab
taste Return                # "Start" of the outputs
tasten 1 shift+Tab          # the outputs' check box is now disabled: comEinHan
taste Return                # "Start" of the inputs
# A0.3 went to the module, the test plug brings it back on E0.3.
farben_warten shaKanE0_3="0 0 255" shaKanA0_3="0 0 255"
taste Return                # "Stop" of the inputs
echo "A0.3 über den Prüfstecker auf E0.3, beide Seiten automatisch"

# Help and information windows, the port dialog.
fenster_pruefen() {  # menu key, entry key, title, how to close
  taste "alt+$1"
  taste "$2"
  local id
  id=$(fenster_warten "$3" 10)
  fokus_warten "$id" "$3"
  case $4 in
    esc) taste Escape ;;
    return) taste Return ;;
    tab) taste Tab; taste Tab; taste Return ;;   # Tab into the text and out again to the button
  esac
  zu_warten "$3"
  fokus_warten "$kanal" "Die Kanalsteuerung nach $3"
  echo "$3 geöffnet und geschlossen ($4)"
}
fenster_pruefen i h "Erläuterungen zum Softwaremodul" esc
fenster_pruefen i a "Erläuterungen zum Hardwaremodul" tab
fenster_pruefen i v "Information Autoren und Version" esc
fenster_pruefen i q "Information Quellcode" return
fenster_pruefen e a "Parallele Schnittstelle" esc

# The simulator and back.
taste ctrl+m
fokus_warten "$simu" "Die Modulsimulation"
taste ctrl+m
fokus_warten "$kanal" "Die Kanalsteuerung nach der Modulsimulation"

# Quitting: Datei, Schließen, and Return for "Ja".
taste alt+d
taste s
box=$(fenster_warten Bestätigung 10)
fokus_warten "$box" "Die Nachfrage"
taste Return
warte_bis 10 bash -c "! kill -0 $APP_PID 2>/dev/null" || fehler "das Programm läuft nach Datei, Schließen, Ja weiter"
APP_PID=""
echo "Tastatur allein ($art): Namen, typisches Ereignis, Hilfen, Simulator, Beenden"
