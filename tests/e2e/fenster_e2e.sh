#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a window manager (openbox, with real frames): the file manager, the
# port dialog and a help window land with their frame on the channel
# window's frame corner, so their client areas coincide with its client
# area; the module simulator sits wholly on the screen, clear of the
# channel window.
source "$(dirname "$0")/e2e_lib.sh"

x_starten
openbox_starten

"$1" --simulate >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
kanal=$(fenster_warten Kanalsteuerung 30)
simu=$(fenster_warten Modulsimulation 30)
sleep 1

# Client area of a window: "X Y W H" on the screen.
innen() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                           /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
read -r kx ky kw kh < <(innen "$kanal")
read -r sx sy sw sh < <(innen "$simu")
read -r bw bh < <(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')
((sx >= 0 && sy >= 0 && sx + sw <= bw && sy + sh <= bh)) || fehler "Simulator ragt aus dem Bildschirm: $sx $sy $sw $sh"
((sx >= kx + kw || sx + sw <= kx || sy >= ky + kh || sy + sh <= ky)) \
  || fehler "Simulator verdeckt die Kanalsteuerung: $sx $sy / $kx $ky"

oeffnen() {  # menu key, entry key, window title
  xdotool windowactivate --sync "$kanal" >/dev/null 2>&1 || true
  sleep 0.3
  xdotool key --clearmodifiers "alt+$1"
  sleep 0.4
  xdotool key "$2"
  local id x y
  id=$(fenster_warten "$3" 15)
  sleep 0.5
  read -r x y _ < <(innen "$id")
  ((x == kx && y == ky)) || fehler "$3 liegt bei $x,$y statt $kx,$ky"
  echo "$3 bei $x,$y wie die Kanalsteuerung"
  xdotool windowclose "$id" >/dev/null 2>&1 || xdotool key --window "$id" Escape
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$3\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fehler "$3 schließt nicht"
}
oeffnen e k Dateimanager
oeffnen e a "Parallele Schnittstelle"
oeffnen i h "Erläuterungen zum Softwaremodul"
