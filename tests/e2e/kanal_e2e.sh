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
eval "$(xdotool getwindowgeometry --shell "$fenster")"   # X, Y

# The client area starts below the menu bar. Find it by the black borders of
# the group frames: A0's top border lies 8 px (120 twips) and E0's left
# border 7 px (105 twips) inside the client area.
bild
schwarz="0 0 0"
y0=""
for ((y = Y; y < Y + 80; y++)); do
  [[ $(pixel $((X + 300)) "$y") == "$schwarz" ]] && { y0=$y; break; }
done
[[ -n $y0 ]] || fehler "Rahmen A0 nicht gefunden"
cy=$((y0 - 8))
x0=""
for ((x = X; x < X + 40; x++)); do
  [[ $(pixel "$x" $((cy + 40))) == "$schwarz" ]] && { x0=$x; break; }
done
[[ -n $x0 ]] || fehler "Rahmen E0 nicht gefunden"
cx=$((x0 - 7))

# twips -> pixels of the client area
px() { echo $((cx + ($1 + 7) / 15)); }
py() { echo $((cy + ($1 + 7) / 15)); }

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
