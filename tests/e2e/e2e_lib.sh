# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the end-to-end tests: a private X server, the program, pixels.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../braucht.sh"

E2E_TMP=$(mktemp -d)
XVFB_PID=""
APP_PID=""

e2e_ende() {
  [[ -n $APP_PID ]] && kill "$APP_PID" 2>/dev/null || true
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_ende EXIT

fehler() { echo "FEHLER: $*" >&2; [[ -f $E2E_TMP/shot.png ]] && cp "$E2E_TMP/shot.png" "${E2E_SHOT_KEEP:-/tmp}/e2e-failed.png" 2>/dev/null; exit 1; }

# Starts Xvfb on a free display and exports DISPLAY; E2E_BILD gives
# another screen size (WIDTHxHEIGHT).
x_starten() {
  exec 3> "$E2E_TMP/display"
  Xvfb -displayfd 3 -screen 0 "${E2E_BILD:-1920x1080}x24" -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [[ -s $E2E_TMP/display ]] && break
    sleep 0.1
  done
  [[ -s $E2E_TMP/display ]] || fehler "Xvfb startet nicht"
  export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
}

# Starts openbox on the test's display and waits until it manages the screen.
openbox_starten() {
  openbox >"$E2E_TMP/openbox.log" 2>&1 &
  # On two loaded cores it has taken more than five seconds.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  fehler "openbox startet nicht"
}

# Opens a window of the channel window's Extras menu by the keyboard and
# prints its id: extras_oeffnen KANALFENSTER z Zeitverlauf. A click on the
# channel window's menu bar gives it the keys first (also without a window
# manager, where activation alone does not); where another window may lie
# over that spot, a fourth argument "fokus" sets the keyboard focus instead.
extras_oeffnen() {
  local kanal=$1 taste=$2 titel=$3 X Y
  xdotool windowactivate --sync "$kanal" 2>/dev/null || true
  if [[ ${4:-} == fokus ]]; then
    xdotool windowfocus --sync "$kanal"
    sleep 0.3
  else
    eval "$(xdotool getwindowgeometry --shell "$kanal")"
    klick $((X + 300)) $((Y + 3))
  fi
  xdotool key alt+x
  sleep 0.3
  xdotool key "$taste"
  fenster_warten "$titel" 10
}

# Waits for a visible window with exactly this title; prints its id.
fenster_warten() {
  local titel=$1 sekunden=${2:-30} id=""
  for _ in $(seq $((sekunden * 10))); do
    id=$(xdotool search --onlyvisible --name "^${titel}\$" 2>/dev/null | head -n1 || true)
    if [[ -n $id ]]; then
      [[ $titel == Kanalsteuerung ]] && root_hinweis_schliessen
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  fehler "Fenster '$titel' erscheint nicht"
}

# Started as root (as the tests are in CI), the program says once, after the
# channel window is up, that it runs with administrator rights; a user
# reads it and presses Return, and so does the test.
root_hinweis_schliessen() {
  [[ $(id -u) -eq 0 ]] || return 0
  hinweis_schliessen "$(fenster_warten Hinweis 30)"
}

# Presses Return once in this message box, as soon as it has the focus (a
# second Return could reach the window below), and waits until it is gone.
hinweis_schliessen() {
  local box=$1
  for _ in $(seq 100); do
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$box" ]] && break
    sleep 0.1
  done
  [[ $(xdotool getwindowfocus 2>/dev/null) == "$box" ]] || fehler "der Hinweis bekommt den Fokus nicht"
  xdotool key Return
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name '^Hinweis$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fehler "der Hinweis lässt sich nicht schließen"
}

bild() { import -window root "$E2E_TMP/shot.png"; }

# Types text into the focused field. "xdotool type" maps a spare key for a
# character it does not find on the keyboard and unmaps it right after, so
# a slow program reads the key after it is gone and loses the letter. The
# German letters are sent as the keys of the German layout instead (the
# caller runs setxkbmap -layout de), which stay mapped.
tippen() {
  local text=$1 teil="" c
  local -A taste=([ä]=adiaeresis [ö]=odiaeresis [ü]=udiaeresis [Ä]=Adiaeresis [Ö]=Odiaeresis
                  [Ü]=Udiaeresis [ß]=ssharp [§]=section [°]=degree [µ]=mu [€]=EuroSign)
  while [[ -n $text ]]; do
    c=${text:0:1}
    text=${text:1}
    if [[ -n ${taste[$c]:-} ]]; then
      [[ -n $teil ]] && xdotool type --delay 20 "$teil"
      teil=""
      xdotool key --delay 20 "${taste[$c]}"
    elif [[ $c == [[:print:]] && $(LC_ALL=C printf '%s' "$c" | wc -c) -eq 1 ]]; then
      teil+=$c
    else
      fehler "tippen: für „$c“ ist keine Taste hinterlegt"
    fi
  done
  [[ -n $teil ]] && xdotool type --delay 20 "$teil"
  return 0
}

# Prints "R G B" of a pixel of the last screenshot.
pixel() {
  convert "$E2E_TMP/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
}

# X delivers the click after the pointer has arrived; what it causes is
# polled for by the caller, not slept for.
klick() { xdotool mousemove --sync "$1" "$2" click 1; }

# Waits up to $1 seconds until the command "$2 ..." succeeds.
warte_bis() {
  local sekunden=$1; shift
  for _ in $(seq $((sekunden * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The table of where the program puts its controls (yrn_lagtab), read once.
lagtab_laden() { "$1" >"$E2E_TMP/lagtab" 2>/dev/null || fehler "yrn_lagtab läuft nicht"; }
# Prints "x y" of the middle of a control, in pixels of its window's
# central area: lage Kanalsteuerung lblKanA0_3
lage() {
  local zeile
  zeile=$(awk -v f="$1" -v n="$2" '$1 == f && $2 == n { print $3 + int($5 / 2), $4 + int($6 / 2) }' "$E2E_TMP/lagtab")
  [[ -n $zeile ]] || fehler "$2 fehlt in der Lagetabelle"
  echo "$zeile"
}
# Clicks the middle of a control of the channel window (after kanal_ursprung).
klick_kanal() {
  local x y
  read -r x y < <(lage Kanalsteuerung "$1")
  klick $((cx + x)) $((cy + y))
}

# True when every "control=R G B" pair holds in a fresh screenshot of the
# channel window: the middle pixel of each named control.
farben_stimmen() {
  local paar name soll x y ist
  bild
  for paar in "$@"; do
    name=${paar%%=*} soll=${paar#*=}
    read -r x y < <(lage Kanalsteuerung "$name")
    ist=$(pixel $((cx + x)) $((cy + y)))
    if [[ $ist != "$soll" ]]; then
      letzte_abweichung="$name ist $ist, erwartet $soll"
      return 1
    fi
  done
}
# Polls until the colours hold (up to 10 s), else fails with the last mismatch.
farben_warten() {
  letzte_abweichung=""
  warte_bis 10 farben_stimmen "$@" || fehler "$letzte_abweichung"
}

# Sets cx, cy to the channel window's client area (below the menu bar) and
# defines px/py (twips -> screen pixels). The client area is found by the
# black borders of the group frames: A0's top border lies 8 px (120 twips)
# and E0's left border 7 px (105 twips) inside it.
kanal_ursprung() {
  warte_bis 10 kanal_gezeichnet "$1" || fehler "Rahmen A0 nicht gefunden"
  kanal_rahmen "$1"
}
# True once the group frames are painted.
kanal_gezeichnet() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  bild
  for ((y = Y; y < Y + 80; y++)); do
    [[ $(pixel $((X + 300)) "$y") == "0 0 0" ]] && return 0
  done
  return 1
}
kanal_rahmen() {
  local fenster=$1 x y y0="" x0="" schwarz="0 0 0"
  eval "$(xdotool getwindowgeometry --shell "$fenster")"   # X, Y
  bild
  for ((y = Y; y < Y + 80; y++)); do
    [[ $(pixel $((X + 300)) "$y") == "$schwarz" ]] && { y0=$y; break; }
  done
  [[ -n $y0 ]] || fehler "Rahmen A0 nicht gefunden"
  cy=$((y0 - 8))
  for ((x = X; x < X + 40; x++)); do
    [[ $(pixel "$x" $((cy + 40))) == "$schwarz" ]] && { x0=$x; break; }
  done
  [[ -n $x0 ]] || fehler "Rahmen E0 nicht gefunden"
  cx=$((x0 - 7))
  menue=$((cy - Y))   # height of a menu bar
}
px() { echo $((cx + ($1 + 7) / 15)); }
py() { echo $((cy + ($1 + 7) / 15)); }
