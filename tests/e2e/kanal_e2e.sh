#!/usr/bin/env bash
# A user switches A0 bit 3 on, sends the outputs to the module and reads the
# inputs back through the loopback plug: A0.3 and E0.3 must light up blue.
source "$(dirname "$0")/e2e_lib.sh"
programm=$1

x_starten
"$programm" --simulate=loopback >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
fenster=$(fenster_warten Kanalsteuerung 30)
sleep 1

kanal_ursprung "$fenster"

klick "$(px $((4470 + 97)))" "$(py $((570 + 3 * 315 + 97)))"      # click area A0.3
klick "$(px $((7680 + 727)))" "$(py $((4080 + 187)))"             # output "Handbetrieb"
klick "$(px $((7680 + 727)))" "$(py $((2760 + 187)))"             # input "Handbetrieb"
sleep 0.5
bild

pruefe() {  # name, x twips, indicator top twips of row 0, bit, expected colour
  local farbe
  farbe=$(pixel "$(px $(($2 + 97)))" "$(py $(($3 + $4 * 315 + 150)))")
  [[ $farbe == "$5" ]] || fehler "$1.$4 ist $farbe, erwartet $5"
}
blau="0 0 255" weiss="255 255 255"
pruefe A0 4470 570 3 "$blau"
pruefe A0 4470 570 2 "$weiss"
pruefe A0 4470 570 4 "$weiss"
pruefe E0 735 555 3 "$blau"
pruefe E0 735 555 2 "$weiss"
pruefe E0 735 555 4 "$weiss"
echo "A0.3 und E0.3 blau, Nachbarn weiß"
