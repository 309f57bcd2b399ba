#!/usr/bin/env bash
# A user names two bits, saves the channel assignment through the file
# manager, empties a name, loads the file back and saves it again: both
# files hold the names byte for byte (Windows-1252, 48-character lines).
source "$(dirname "$0")/e2e_lib.sh"
export LC_ALL=C.UTF-8

# A copy of the program in its own directory, where the file manager starts.
mkdir "$E2E_TMP/bin"
cp "$1" "$E2E_TMP/bin/yrn-win"
ordner=$E2E_TMP/bin

x_starten
"$ordner/yrn-win" --simulate >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
fenster=$(fenster_warten Kanalsteuerung 30)
sleep 1
kanal_ursprung "$fenster"

namensfeld() {  # x twips of the field, indicator top twips of row 0, bit
  klick "$(px $(($1 + 1250)))" "$(py $(($2 + $3 * 315 + 150)))"
}

# Runs "Kanalbelegung" and, in the file manager, types the name and presses
# the button at (left, width) twips of the button row.
dateimanager() {
  local name=$1 knopf_x=$2 dm
  xdotool key --clearmodifiers alt+e
  sleep 0.3
  xdotool key k
  dm=$(fenster_warten Dateimanager 10)
  eval "$(xdotool getwindowgeometry --shell "$dm")"
  local y0=$((Y + menue))
  klick $((X + (2760 + 1387) / 15)) $((y0 + (2400 + 187) / 15))
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$name"
  klick $((X + knopf_x / 15)) $((y0 + (2880 + 187) / 15))
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Dateimanager$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fehler "Dateimanager bleibt offen ($name)"
}

namensfeld 1050 555 0; xdotool type --delay 20 "Pumpe 1"
namensfeld 4785 3690 7; xdotool type --delay 20 "Lüfter Halle 2"
dateimanager E2ENAM1.INI $((3840 + 847))                # "Datei speichern"

namensfeld 1050 555 0; xdotool key ctrl+a BackSpace     # the name is gone ...
dateimanager E2ENAM1.INI $((2040 + 802))                # ... "Datei laden" brings it back
sleep 0.5
dateimanager E2ENAM2.INI $((3840 + 847))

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
