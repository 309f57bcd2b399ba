#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The windows the program puts in the middle of the screen land there with
# their outer frame, title bar included: under openbox ("openbox") and
# without any window manager ("ohne"). Measured on the X server itself, the
# frame being the window a window manager puts around a program's window:
# - the start screen and the channel window, each as it first appears;
# - the note shown to an administrator at start (as root only);
# - both information windows, when they open and again when they are
#   brought back after being moved away;
# - the program window and its note, from "Programm starten";
# - the quit question.
# A third argument gives the screen size (default 1920x1080).
source "$(dirname "$0")/e2e_lib.sh"
export LC_ALL=C.UTF-8
art=$1
programm=$2
lagtab_laden "$3"
[[ -n ${4:-} ]] && export E2E_BILD=$4
export XDG_RUNTIME_DIR=$E2E_TMP/lauf
mkdir -m 700 "$XDG_RUNTIME_DIR"

x_starten
wurzel=$(xwininfo -root | awk '/Window id:/{print $4}')
read -r bw bh < <(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')
if [[ $art == openbox ]]; then
  openbox_starten
fi

# "X Y W H" of a window on the screen, its border included.
lage_von() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Border width/{b=$3}
                           /Width:/{w=$2} /Height:/{h=$2} END{print x - b, y - b, w + 2 * b, h + 2 * b}'
}
# The outer frame: the top-level window that holds this one (a window
# manager's frame), or the window itself when none holds it.
rahmen() {
  local id=$1 eltern
  while eltern=$(xwininfo -id "$id" -children | awk '/Parent window id:/{print $4}') && [[ -n $eltern && $eltern != "$wurzel" ]]; do
    id=$eltern
  done
  lage_von "$id"
}
# True when the frame of this window lies in the middle of the screen, to a
# pixel; sets lage to what was measured.
mittig() {
  local x y w h
  read -r x y w h < <(rahmen "$1")
  lage="Rahmen $x,$y ${w}x$h, Mitte $((2 * x + w))/2,$((2 * y + h))/2 statt $((bw / 2)),$((bh / 2))"
  (((2 * x + w - bw) <= 2 && (bw - 2 * x - w) <= 2 && (2 * y + h - bh) <= 2 && (bh - 2 * y - h) <= 2))
}
# The window's frame must be centred; a window manager's frame takes a moment
# to be put around a new window, so up to 5 s are allowed for it to settle.
# Under openbox the frame must be taller than the window (a title bar),
# or there would be nothing to measure.
mittig_warten() {
  local id=$1 titel=$2 wy wh fy fh
  if ! warte_bis 5 mittig "$id"; then
    fehler "$titel ist nicht mittig: $lage"
  fi
  if [[ $art == openbox ]]; then
    read -r _ wy _ wh < <(lage_von "$id")
    read -r _ fy _ fh < <(rahmen "$id")
    ((fh > wh && fy < wy)) || fehler "$titel hat unter openbox keinen Rahmen mit Titelleiste"
  fi
  echo "$titel mittig: $lage"
}
taste() { xdotool key --clearmodifiers "$@"; sleep 0.2; }
zu() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
zu_warten() { warte_bis 10 zu "$1" || fehler "$1 schließt nicht"; }
# Activates the channel window (by the window manager or, without one, by
# the keyboard focus) and waits until it has the keys.
kanal_vorn() {
  if [[ $art == openbox ]]; then
    xdotool windowactivate --sync "$kanal" >/dev/null 2>&1 || true
  else
    xdotool windowfocus --sync "$kanal" >/dev/null 2>&1 || true
  fi
  sleep 0.3
}

# The simulated module's window goes beside the channel window, which stays
# where it was centred on a screen as wide as this one.
"$programm" --simulate >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
for _ in $(seq 300); do
  start=$(xdotool search --onlyvisible --name '^Startbildschirm$' 2>/dev/null | head -n1 || true)
  [[ -n $start ]] && break
  sleep 0.1
done
[[ -n $start ]] || fehler "der Startbildschirm erscheint nicht"
mittig_warten "$start" Startbildschirm

# The administrator's note comes with the channel window; fenster_warten
# would close it unseen, so it is looked for here first.
for _ in $(seq 300); do
  kanal=$(xdotool search --onlyvisible --name '^Kanalsteuerung$' 2>/dev/null | head -n1 || true)
  [[ -n $kanal ]] && break
  sleep 0.1
done
[[ -n $kanal ]] || fehler "die Kanalsteuerung erscheint nicht"
mittig_warten "$kanal" Kanalsteuerung
if [[ $(id -u) -eq 0 ]]; then
  hinweis=$(fenster_warten Hinweis 30)
  mittig_warten "$hinweis" "Hinweis beim Start als Administrator"
  hinweis_schliessen "$hinweis"
fi
sim=$(fenster_warten Modulsimulation 30)
mittig_warten "$kanal" "Kanalsteuerung neben dem Simulator"
# The simulator on the screen, with its frame.
read -r sx sy sw sh < <(rahmen "$sim")
((sx >= 0 && sy >= 0 && sx + sw <= bw && sy + sh <= bh)) \
  || fehler "der Simulator liegt nicht auf dem Bildschirm ${bw}x$bh: Rahmen $sx,$sy ${sw}x$sh"
echo "Simulator auf dem Bildschirm ${bw}x$bh: Rahmen $sx,$sy ${sw}x$sh"

info() {  # entry key of the Information menu, title
  local id
  kanal_vorn
  taste alt+i
  taste "$1"
  id=$(fenster_warten "$2" 15)
  mittig_warten "$id" "$2"
  # Moved away by the user, then brought back from the channel window: it
  # is centred again when it becomes active.
  xdotool windowmove --sync "$id" 40 30 >/dev/null 2>&1 || xdotool windowmove "$id" 40 30
  warte_bis 5 eval '! mittig "$id"' || fehler "$2 lässt sich nicht verschieben"
  kanal_vorn
  taste alt+i
  taste "$1"
  mittig_warten "$id" "$2 wieder vorn"
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
  sleep 0.3
  taste Escape
  zu_warten "$2"
}
info v "Information Autoren und Version"
info q "Information Quellcode"

# "Programm starten": the program window, centred at load, says with a
# note that program operation is not available, and goes with the note.
kanal_ursprung "$kanal"
klick_kanal cmdProSta
programmfenster=$(fenster_warten Programm 15)
hinweis=$(fenster_warten Hinweis 15)
mittig_warten "$programmfenster" Programm
mittig_warten "$hinweis" "Hinweis des Programmfensters"
hinweis_schliessen "$hinweis"
zu_warten Programm

# Datei, Schließen: the question; "Nein" keeps the program running.
kanal_vorn
taste alt+d
taste s
frage=$(fenster_warten "Bestätigung" 15)
mittig_warten "$frage" "Bestätigung"
bild
taste Escape
zu_warten "Bestätigung"
xdotool search --onlyvisible --name '^Kanalsteuerung$' >/dev/null || fehler "„Nein“ hat die Kanalsteuerung geschlossen"
