#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A user names two bits, saves the channel assignment through the file
# manager, empties a name, loads the file back and saves it again: both
# files hold the names byte for byte (Windows-1252, 48-character lines).
source "$(dirname "$0")/e2e_lib.sh"
export LC_ALL=C.UTF-8

# A copy of the program in its own directory, where the file manager starts.
mkdir "$E2E_TMP/bin"
cp "$1" "$E2E_TMP/bin/yrn-win"
ordner=$E2E_TMP/bin
lagtab_laden "$2"

x_starten
# A German keyboard puts "ü" on a key of its own, which tippen presses.
setxkbmap -layout de 2>/dev/null || fehler "setxkbmap -layout de ging nicht"
"$ordner/yrn-win" --simulate >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
fenster=$(fenster_warten Kanalsteuerung 30)
kanal_ursprung "$fenster"

fenster_sichtbar() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }
mehr_fenster() { (( $(fenster_sichtbar) > $1 )); }
dm_zu() { ! xdotool search --onlyvisible --name '^Dateimanager$' >/dev/null 2>&1; }
# True when a name field of the channel window shows text: dark pixels in
# the left part of the field.
feld_hat_text() {
  local x y w h
  read -r x y w h < <(awk -v n="$1" '$1 == "Kanalsteuerung" && $2 == n { print $3, $4, $5, $6 }' "$E2E_TMP/lagtab")
  bild
  [[ $(convert "$E2E_TMP/shot.png" -crop "$((w / 2))x$((h - 6))+$((cx + x + 3))+$((cy + y + 3))" \
        -colorspace Gray -format "%[fx:minima < 0.5]" info:) == 1 ]]
}
feld_leer() { ! feld_hat_text "$1"; }

# Runs "Kanalbelegung" and, in the file manager, types the name and presses
# the named button.
dateimanager() {
  local name=$1 knopf=$2 dm vorher x y
  vorher=$(fenster_sichtbar)
  xdotool key --clearmodifiers alt+e
  warte_bis 5 mehr_fenster "$vorher" || fehler "Menü Einstellungen öffnet nicht"
  xdotool key k
  dm=$(fenster_warten Dateimanager 10)
  eval "$(xdotool getwindowgeometry --shell "$dm")"
  local y0=$((Y + menue))
  read -r x y < <(lage Dateimanager txtDatNam)
  klick $((X + x)) $((y0 + y))
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$name"
  read -r x y < <(lage Dateimanager "$knopf")
  klick $((X + x)) $((y0 + y))
  warte_bis 5 dm_zu || fehler "Dateimanager bleibt offen ($name)"
}

klick_kanal txtEinKan0_0; xdotool type --delay 20 "Pumpe 1"
klick_kanal txtAusKan1_7; tippen "Lüfter Halle 2"
warte_bis 10 feld_hat_text txtAusKan1_7 || fehler "Name in A1.7 erscheint nicht"
dateimanager E2ENAM1.INI cmdDatSpe                      # "Datei speichern"

klick_kanal txtEinKan0_0; xdotool key ctrl+a BackSpace  # the name is gone ...
warte_bis 10 feld_leer txtEinKan0_0 || fehler "Name in E0.0 bleibt"
dateimanager E2ENAM1.INI cmdDatLad                      # ... "Datei laden" brings it back
warte_bis 10 feld_hat_text txtEinKan0_0 || fehler "Geladener Name in E0.0 erscheint nicht"
dateimanager E2ENAM2.INI cmdDatSpe

# The file as it must be on disk.
erwartet() {
  local k i name
  for blk in "E0:Eingangskanal 0" "E1:Eingangskanal 1" "A0:Ausgangskanal 0" "A1:Ausgangskanal 1"; do
    k=${blk%%:*}
    LC_ALL=C printf '%-48s\r\n' "[${blk#*:}]"
    for i in 0 1 2 3 4 5 6 7; do
      name=""
      [[ $k.$i == E0.0 ]] && name="Pumpe 1"
      [[ $k.$i == A1.7 ]] && name=$(printf 'Lüfter Halle 2' | iconv -f UTF-8 -t WINDOWS-1252)
      LC_ALL=C printf '%-48s\r\n' "$k.$i = $name"
    done
  done
  printf '\r\n'
}
erwartet >"$E2E_TMP/erwartet"
[[ -f $ordner/E2ENAM1.INI ]] || fehler "E2ENAM1.INI fehlt"
cmp "$E2E_TMP/erwartet" "$ordner/E2ENAM1.INI" || fehler "E2ENAM1.INI weicht ab"
# Read back names keep their trailing blanks: saved again, the same bytes.
cmp "$ordner/E2ENAM1.INI" "$ordner/E2ENAM2.INI" || fehler "E2ENAM2.INI weicht ab"
echo "Kanalbelegung gespeichert, geladen und wieder gespeichert: $(stat -c %s "$ordner/E2ENAM1.INI") Byte"
