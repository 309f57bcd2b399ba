#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The wiring test end to end: faults are chosen in the module simulator's
# window, the test runs from "Extras" and its report (copied to the
# clipboard) names the broken lines. E2E_BILDER=dir keeps screenshots of
# the report of a healthy and of a faulty module.
source "$(dirname "$0")/e2e_lib.sh"
programm=$1
export LC_ALL=C.UTF-8

x_starten
"$programm" --simulate=loopback >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
kanal=$(fenster_warten Kanalsteuerung 30)
sim=$(fenster_warten Modulsimulation 10)
sleep 1

# Focus by a click into a window at (dx, dy) from its top-left corner.
fokus() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  klick $((X + $2)) $((Y + $3))
}

# The nth entry (0 = first) of the box behind an access key.
waehlen() {
  xdotool key "alt+$1" Home
  for ((i = 0; i < $2; i++)); do xdotool key Down; done
}

fokus "$kanal" 300 3
xdotool key alt+x
sleep 0.3
xdotool key v
dlg=$(fenster_warten Verdrahtungstest 10)

# Runs the test and prints its report.
pruefen() {
  local bericht=""
  fokus "$dlg" 40 15
  xdotool key alt+s
  for _ in $(seq 100); do
    sleep 0.1
    xdotool key alt+k
    bericht=$(xclip -o -selection clipboard 2>/dev/null || true)
    [[ $bericht == *Leitungen* && $bericht != "${1:-}" ]] && { echo "$bericht"; return 0; }
  done
  fehler "kein Bericht"
}

# fault entry, line, partner line; then the expected lines of the report
# other than "in Ordnung", as "A0.2 → E0.2: bleibt auf 0".
fall() {
  local art=$1 lei=$2 mit=$3 bericht zeile erwartet n
  shift 3
  fokus "$sim" 40 15
  waehlen f "$art"
  ((art)) && waehlen l "$lei"
  ((art == 3)) && waehlen m "$mit"
  bericht=$(pruefen "${vorher:-}")
  vorher=$bericht
  n=0
  while IFS= read -r zeile; do
    [[ $zeile == *" → "* ]] || continue
    erwartet="in Ordnung"
    for e in "$@"; do [[ $zeile == "${e%%:*}:"* ]] && erwartet=${e#*: }; done
    [[ $zeile == *": $erwartet" ]] || fehler "Fehler $art/$lei/$mit: '$zeile', erwartet '$erwartet'"
    n=$((n + 1))
  done <<<"$bericht"
  ((n == 16)) || fehler "Bericht mit $n Zeilen: $bericht"
  echo "$bericht" | tail -n1
}

schuss() {
  [[ -n ${E2E_BILDER:-} ]] || return 0
  mkdir -p "$E2E_BILDER"
  import -window "$dlg" "$E2E_BILDER/$1.png"
}

fall 0 0 0
schuss gesund
fall 1 2 0 "A0.2 → E0.2: bleibt auf 0"
fall 2 9 0 "A1.1 → E1.1: bleibt auf 1 oder offen"
fall 3 0 12 "A0.0 → E0.0: verbunden mit Leitung A1.4" "A1.4 → E1.4: verbunden mit Leitung A0.0"
schuss kurzschluss
fall 4 7 0 "A0.7 → E0.7: bleibt auf 1 oder offen"
fall 0 0 0
echo "Verdrahtungstest: gesund, 0, 1, Kurzschluss und offen richtig erkannt"
