#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside the guest (Debian's kernel, emulated PC with a parallel port at
# 0x378), in a chroot of the host's root: starts the real program the ways a
# user would and checks what it does on that kernel. Every port access of the
# emulated PC lands in QEMU's trace; this script marks places in it by
# writing a byte to the status register (base + 1) through /dev/port, which
# the program never touches. spur_pruef.sh compares the marked parts with the
# module protocol afterwards; here only the facts a guest can see are checked.
#   gast_pruef.sh <build tree> <result dir> [case...]
set -euo pipefail
export PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8
baum=$1 aus=$2
shift 2
faelle=("$@")
quelle=$(cd "$(dirname "$0")" && pwd)
export E2E_SHOT_KEEP=$aus
source "$quelle/../e2e/e2e_lib.sh"
spur=$aus/spur.log
mod=/tmp/mod
nutzer=65534                        # nobody: an ordinary user that exists everywhere
lp=$(getent group lp | cut -d: -f3)  # may open /dev/parport0 when it belongs to lp

# One screenshot as raw RGB, so that each pixel is a cheap read (the e2e
# helpers' convert per pixel is slow in an emulated CPU).
bild() { import -window root -depth 8 "rgb:$E2E_TMP/shot.rgb"; }
pixel() {
  set -- $(od -An -tu1 -j $((($2 * 1920 + $1) * 3)) -N3 "$E2E_TMP/shot.rgb")
  echo "$1 $2 $3"
}
fehler() {
  echo "FEHLER: $*" >&2
  [[ -s $E2E_TMP/shot.rgb ]] &&
    convert -size 1920x1080 -depth 8 "rgb:$E2E_TMP/shot.rgb" "$aus/fehler.png" 2>/dev/null
  exit 1
}
# The e2e helpers' search for the channel window's client area, with one
# read per line searched instead of one per pixel.
kanal_ursprung() {
  local fenster=$1 y0="" x0="" X Y
  eval "$(xdotool getwindowgeometry --shell "$fenster")"
  for _ in $(seq 30); do  # until the window has been painted
    bild
    y0=$(od -An -tu1 -v -w5760 -j $((Y * 5760)) -N $((80 * 5760)) "$E2E_TMP/shot.rgb" |
      awk -v i=$((3 * (X + 300) + 1)) -v y="$Y" '$i == 0 && $(i + 1) == 0 && $(i + 2) == 0 { print y + NR - 1; exit }' || true)
    [[ -n $y0 ]] && break
    sleep 0.3
  done
  [[ -n $y0 ]] || fehler "Rahmen A0 nicht gefunden"
  cy=$((y0 - 8))
  x0=$(od -An -tu1 -v -w120 -j $((((cy + 40) * 1920 + X) * 3)) -N 120 "$E2E_TMP/shot.rgb" |
    awk -v x="$X" '{ for (i = 1; i <= NF; i += 3) if ($i == 0 && $(i + 1) == 0 && $(i + 2) == 0) { print x + (i - 1) / 3; exit } }' || true)
  [[ -n $x0 ]] || fehler "Rahmen E0 nicht gefunden"
  cx=$((x0 - 7))
}

# A place in the trace: status register write with this value.
marke() {
  printf "\\x$(printf %02x "$1")" | dd of=/dev/port bs=1 seek=$((0x379)) conv=notrunc status=none
  echo "Marke $1 (${SECONDS} s)"
}
# Port accesses in the trace since marker $1.
zugriffe() {
  awk -v m="$(printf 'val 0x%02x' "$1")" '
    /parallel_ioport_write write \[SW\] addr 0x01 / { if (index($0, m)) { n = 0; f = 1 } next }
    f && /parallel_ioport_/ { n++ }
    END { print n + 0 }' "$spur"
}
# Waits until at least $2 accesses follow marker $1.
zugriffe_warten() {
  local n=0
  for _ in $(seq 300); do
    n=$(zugriffe "$1")
    ((n >= $2)) && return 0
    sleep 0.1
  done
  fehler "nach Marke $1 nur $n von $2 Portzugriffen"
}

kopien() {  # the program beside its help files, once with the capability, once set-user-ID root
  local art
  for art in cap suid; do
    mkdir -p /tmp/bin/$art
    cp "$baum"/yrn-win "$baum"/YRN-*.txt /tmp/bin/$art/
  done
  setcap cap_sys_rawio+ep /tmp/bin/cap/yrn-win
  chmod 4755 /tmp/bin/suid/yrn-win
  mkdir -p /tmp/heim && chmod 1777 /tmp/heim
}

# Starts the program: starten <name> <how> [options]; how is one of
#   nutzer     ordinary user in group lp, copy with cap_sys_rawio+ep
#   ohnelp     ordinary user without group lp, same copy
#   suid       ordinary user, set-user-ID root copy
#   sudo       root with SUDO_UID/SUDO_GID of the ordinary user, as sudo starts it
#   root       plain root
starten() {
  local name=$1 wie=$2 prog=/tmp/bin/cap/yrn-win
  shift 2
  local umg=(env -i "DISPLAY=$DISPLAY" HOME=/tmp/heim PATH=/usr/bin:/bin LANG=C.UTF-8)
  local als=()
  case $wie in
    nutzer) als=(setpriv --reuid=$nutzer --regid=$nutzer --groups=$lp) ;;
    ohnelp) als=(setpriv --reuid=$nutzer --regid=$nutzer --clear-groups) ;;
    suid)   als=(setpriv --reuid=$nutzer --regid=$nutzer --clear-groups); prog=/tmp/bin/suid/yrn-win ;;
    sudo)   umg+=(SUDO_UID=$nutzer SUDO_GID=$nutzer SUDO_USER=nobody) ;;
    root)   ;;
  esac
  "${umg[@]}" "${als[@]}" "$prog" "$@" >"$aus/$name.log" 2>&1 &
  APP_PID=$!
  LETZT=$name
  echo "Start $name (${SECONDS} s)"
  fenster=$(fenster_von Kanalsteuerung)
  echo "  Fenster da (${SECONDS} s)"
}
# The window with this title that belongs to the program just started.
fenster_von() {
  local id
  for _ in $(seq 900); do
    id=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name "^$1\$" 2>/dev/null | head -n1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    kill -0 "$APP_PID" 2>/dev/null || fehler "$LETZT endete vorzeitig: $(cat "$aus/$LETZT.log")"
    sleep 0.1
  done
  fehler "$LETZT: Fenster '$1' erscheint nicht"
}
beenden() {
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  echo "  beendet (${SECONDS} s)"
}
# The note the program gave at start (also on stderr): must contain $1.
hinweis() {
  local id
  id=$(fenster_warten Hinweis 60)
  grep -qF -- "$1" "$aus/$LETZT.log" || fehler "$LETZT: Hinweis ohne „$1“: $(cat "$aus/$LETZT.log")"
  hinweis_schliessen "$id"
}
kein_hinweis() {
  sleep 1
  ! xdotool search --onlyvisible --name '^Hinweis$' >/dev/null 2>&1 ||
    fehler "$LETZT: unerwarteter Hinweis: $(cat "$aus/$LETZT.log")"
}
simuliert() {  # the module simulator beside the channel window means: no direct access
  fenster_warten Modulsimulation 30 >/dev/null
}
nicht_simuliert() {
  ! xdotool search --onlyvisible --name '^Modulsimulation$' >/dev/null 2>&1 ||
    fehler "$LETZT: simuliertes Modul statt direktem Zugriff: $(cat "$aus/$LETZT.log")"
}
# Rights of the running program: no capability in the sets it could use,
# real = effective = saved = file system ID = $1 for user and group; with
# $2 = alle also an empty bounding set (the start had CAP_SETPCAP); always
# no_new_privs, so a bounding set that stays cannot be used again.
rechte() {
  local s=/proc/$APP_PID/status
  awk -v u="$1" -v alle="$2" -v name="$LETZT" '
    /^(Uid|Gid):/ { for (i = 2; i <= 5; i++) if ($i != u) { print name ": " $0; bad = 1 } }
    /^Cap(Inh|Prm|Eff|Amb):/ { if ($2 !~ /^0+$/) { print name ": " $0; bad = 1 } }
    /^CapBnd:/ { if (alle == "alle" && $2 !~ /^0+$/) { print name ": " $0; bad = 1 } }
    /^NoNewPrivs:/ { if ($2 != 1) { print name ": " $0; bad = 1 } }
    /^Groups:/ { for (i = 2; i <= NF; i++) if ($i == 0) { print name ": " $0; bad = 1 } }
    END { exit bad }' "$s" || fehler "$LETZT behält Rechte"
  grep -E '^(Uid|Gid|Groups|Cap|NoNewPrivs)' "$s" | tr '\n' ' '
  echo
}
# The read transfer of an input "Handbetrieb" shows up in the trace: proof
# that the program drives the real port.
direkt_lesen() {
  [[ -n ${cx:-} ]] || kanal_ursprung "$fenster"
  marke "$1"
  xdotool mousemove 0 0   # the pointer may still rest where the last program was clicked
  klick "$(px $((7680 + 727)))" "$(py $((2760 + 187)))"
  zugriffe_warten "$1" 28
  echo "  gelesen (${SECONDS} s)"
}
parport_laden() {
  busybox insmod $mod/parport.ko && busybox insmod $mod/parport_pc.ko && busybox insmod $mod/ppdev.ko
  for _ in $(seq 50); do [[ -c /dev/parport0 ]] && break; sleep 0.1; done
  [[ -c /dev/parport0 ]] || fehler "/dev/parport0 erscheint nicht"
  grep -q "0378-037a : parport0" /proc/ioports || fehler "kein parport0 in /proc/ioports"
}
fall() {  # fall <name>: true when this case is to run
  ((${#faelle[@]} == 0)) && return 0
  local f
  for f in "${faelle[@]}"; do [[ $f == "$1" ]] && return 0; done
  return 1
}

echo "Gastkernel $(uname -r)"
kopien
x_starten

# -- No parport driver: the simulated module, cause and remedy.
if fall ohne_treiber; then
  starten ohne_treiber nutzer
  simuliert
  hinweis "An der Adresse 0x0378 meldet das System keine parallele Schnittstelle"
  grep -qF "sudo modprobe parport_pc" "$aus/ohne_treiber.log" || fehler "ohne_treiber: keine Abhilfe genannt"
  beenden
  echo "ohne Treiber: simuliertes Modul, Ursache und Abhilfe genannt"
fi

parport_laden
chgrp "$lp" /dev/parport0 && chmod 0660 /dev/parport0

# -- The privilege tests that need ioperm, as root on this kernel.
if fall einheit; then
  QT_QPA_PLATFORM=offscreen "$baum/tests/port/tst_recabl" -o "$aus/tst_recabl.txt,txt" ||
    { cat "$aus/tst_recabl.txt"; fehler "tst_recabl schlägt fehl"; }
  grep -E "^(PASS|Totals)" "$aus/tst_recabl.txt" | grep -E "portRechtBleibt|sonde\(0xfffd\)|sudoZumBenutzer|Totals"
  ! grep -q "^SKIP" "$aus/tst_recabl.txt" || fehler "tst_recabl übersprang Fälle auf diesem Kernel"
fi

# -- The typical event, with /dev/parport0 claimed by the program.
if fall haupt; then
  marke 1
  starten haupt nutzer
  kein_hinweis
  nicht_simuliert
  rechte $nutzer teil
  kanal_ursprung "$fenster"
  marke 2
  klick "$(px $((4470 + 97)))" "$(py $((570 + 3 * 315 + 97)))"   # A0.3
  klick "$(px $((7680 + 727)))" "$(py $((4080 + 187)))"          # output "Handbetrieb"
  zugriffe_warten 2 6
  marke 3
  klick "$(px $((7680 + 727)))" "$(py $((2760 + 187)))"          # input "Handbetrieb"
  zugriffe_warten 3 28
  marke 4
  # A second output "Handbetrieb" with nothing changed; the input
  # "Handbetrieb" after it shows when the click has been handled.
  klick "$(px $((7680 + 727)))" "$(py $((4080 + 187)))"
  klick "$(px $((7680 + 727)))" "$(py $((2760 + 187)))"
  zugriffe_warten 4 28
  marke 5
  bild
  # The input indicators as the window shows them: 1 = not white.
  for k in "E0 735 555" "E1 750 3690"; do
    set -- $k
    bits=""
    for b in 7 6 5 4 3 2 1 0; do
      [[ $(pixel "$(px $(($2 + 97)))" "$(py $(($3 + b * 315 + 150)))") == "255 255 255" ]] && bits+=0 || bits+=1
    done
    echo "$1 $bits" >>"$aus/eingaenge"
  done
  cat "$aus/eingaenge"

  # A full write: every output nibble changes (A0.3 off, A0.4, A1.0 and
  # A1.4 on); the input "Handbetrieb" after it marks the end again.
  klick "$(px $((4470 + 97)))" "$(py $((570 + 3 * 315 + 97)))"
  klick "$(px $((4470 + 97)))" "$(py $((570 + 4 * 315 + 97)))"
  klick "$(px $((4470 + 97)))" "$(py $((3690 + 0 * 315 + 97)))"
  klick "$(px $((4470 + 97)))" "$(py $((3690 + 4 * 315 + 97)))"
  klick "$(px $((7680 + 727)))" "$(py $((4080 + 187)))"
  klick "$(px $((7680 + 727)))" "$(py $((2760 + 187)))"
  zugriffe_warten 5 $((24 + 28))
  marke 17

  # A second copy while the first holds the port: it must not drive it.
  marke 6
  erster=$APP_PID
  starten zweite nutzer
  simuliert
  hinweis "anderes Programm"
  marke 7
  beenden
  APP_PID=$erster
  LETZT=haupt
  beenden
  echo "Hauptfall: direkt, ohne Rechte; zweite Kopie simuliert"
fi

# -- /dev/parport0 not accessible: the port is driven, the note says how to
# get exclusive use.
if fall ohne_geraet; then
  chmod 0600 /dev/parport0
  marke 8
  starten ohne_geraet nutzer
  hinweis "Gruppe lp"
  nicht_simuliert
  marke 9
  direkt_lesen 10
  beenden
  chmod 0660 /dev/parport0
  echo "ohne Zugriff auf /dev/parport0: direkt, Hinweis auf die Gruppe lp"
fi

# -- --io-base at the port, and at an address without one.
if fall io_base; then
  starten io_base_ja nutzer --io-base=0x378
  kein_hinweis
  nicht_simuliert
  direkt_lesen 11
  beenden
  starten io_base_nein nutzer --io-base=0x278
  simuliert
  hinweis "An der mit --io-base genannten Adresse 0x0278 meldet das System keine parallele Schnittstelle"
  beenden
  echo "--io-base=0x378 angenommen, --io-base=0x278 abgewiesen"
fi

# -- The printer driver holds the port: simulated module, and why.
if fall lp; then
  busybox insmod $mod/lp.ko
  marke 12
  starten lp_belegt nutzer
  simuliert
  hinweis "sudo modprobe -r lp"
  marke 13
  beenden
  busybox rmmod lp
  echo "lp hält die Schnittstelle: simuliertes Modul, Grund und Abhilfe genannt"
fi

# -- Privileged starts end as the user, or warn.
if fall privilegiert; then
  starten suid suid
  kein_hinweis
  nicht_simuliert
  rechte $nutzer alle
  direkt_lesen 14
  beenden
  starten sudo sudo
  kein_hinweis
  nicht_simuliert
  rechte $nutzer alle
  direkt_lesen 15
  beenden
  starten root root
  hinweis "Administratorrechten"
  nicht_simuliert
  direkt_lesen 16
  beenden
  echo "set-user-ID und sudo: als Benutzer ohne Rechte; root: gewarnt"
fi
echo "Gast: alle Prüfungen bestanden"
