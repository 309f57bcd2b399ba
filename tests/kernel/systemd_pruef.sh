#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside the Debian 12 guest booted with systemd as PID 1, as a unit of
# its own after multi-user.target, with the project's .deb installed and
# yrn-win.service enabled as an administrator would. Checks the service the
# way systemd and the kernel see it; marks places in QEMU's port trace by
# writing a byte to the status register (0x379) for systemd_e2e.sh.
# Every line of its own goes to the console as "PRUEF: ...", the last one is
# "PRUEF-ENDE <status>".
set -uo pipefail
export PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8
exec >/dev/ttyS0 2>&1
sag() { local z; while IFS= read -r z; do echo "PRUEF: $z"; done <<<"$*"; }
fehlschlag=0
fehler() { sag "FEHLER: $*"; fehlschlag=1; }
ende() {
  sag "Journal des Dienstes:"
  journalctl -b -u yrn-win -o short-monotonic --no-pager | sed 's/^/PRUEF-JOURNAL: /'
  echo "PRUEF-ENDE $fehlschlag"
  sync
  systemctl poweroff --no-block
  exit 0
}
marke() {
  printf "\\x$(printf %02x "$1")" | dd of=/dev/port bs=1 seek=$((0x379)) conv=notrunc status=none
}
wert() { systemctl show -P "$1" yrn-win; }
# Waits up to $1 s until the service runs (ready) under a main PID other
# than $2.
laeuft_warten() {
  local n
  for ((n = 0; n < $1 * 10; n++)); do
    if [[ $(wert ActiveState) == active && $(wert SubState) == running && $(wert MainPID) != "${2:-0}" ]]; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# The program's own journal lines since the cursor $1 (empty: this boot) at priority $2 (a
# number) or more urgent, each as "<priority> <message>". Read from the
# entries' fields, so nothing but the PRIORITY field decides.
journal_seit() {
  local z p m seit=(-b)
  [[ -n $1 ]] && seit=(--after-cursor="$1")
  journalctl -t yrn-win "${seit[@]}" -o json --output-fields=PRIORITY,MESSAGE --no-pager |
    while IFS= read -r z; do
      p=$(sed -n 's/.*"PRIORITY":"\([0-9]\)".*/\1/p' <<<"$z")
      m=$(sed -n 's/.*"MESSAGE":"\(\([^"\\]\|\\.\)*\)".*/\1/p' <<<"$z")
      [[ -n $p ]] && ((p <= $2)) && echo "$p $m"
    done
}
# The cursor of the program's last line so far: journalctl skips the entry
# at the cursor, so it must be one of the entries the filter lets through.
cursor() { journalctl -t yrn-win -n 1 --show-cursor -o cat --no-pager | sed -n 's/^-- cursor: //p'; }

trap ende EXIT

# 1. The service reaches running on the direct path, ready only now.
laeuft_warten 60 || { fehler "yrn-win läuft nicht: $(systemctl status yrn-win --no-pager)"; exit; }
status=$(wert StatusText)
[[ $status == "Schnittstelle 0x0378 (/dev/parport0 belegt), Modbus 127.0.0.1:1502" ]] ||
  fehler "Status: $status"
[[ $(wert Type) == notify ]] || fehler "Type=$(wert Type)"
sag "läuft auf dem direkten Weg: $status"
# Each start message once, none above notice on the good path.
for text in "Modbus-Server auf 127.0.0.1:1502" "läuft ohne Fenster"; do
  n=$(journalctl -b -u yrn-win -o cat --no-pager | grep -c "$text")
  ((n == 1)) || fehler "„$text“ steht $n-mal im Journal"
done
w=$(journal_seit "" 4)
[[ -z $w ]] || fehler "Meldungen mit Priorität warning oder höher beim guten Start: $w"

# 2. The process: dynamic user, group lp, no capability left, NoNewPrivs.
pid=$(wert MainPID)
st=/proc/$pid/status
uid=$(awk '/^Uid:/ { print $2 }' "$st")
((uid >= 61184 && uid <= 65519)) || fehler "UID $uid ist kein dynamischer Benutzer"
lp=$(getent group lp | cut -d: -f3)
awk '/^Groups:/' "$st" | grep -qw "$lp" || fehler "nicht in der Gruppe lp: $(grep ^Groups: "$st")"
for c in CapInh CapPrm CapEff CapAmb; do
  v=$(awk -v c="$c:" '$1 == c { print $2 }' "$st")
  [[ $v == 0000000000000000 ]] || fehler "$c = $v"
done
[[ $(awk '/^NoNewPrivs:/ { print $2 }' "$st") == 1 ]] || fehler "NoNewPrivs nicht gesetzt"
sag "Prozess $pid: UID $uid, Gruppe lp, keine Fähigkeiten, NoNewPrivs"
# The cycle thread alone at real-time priority, granted by the unit's
# limit, and the start note says so once.
plan=$(ps -L -o cls=,rtprio=,comm= -p "$pid" | awk '{ print $3 ":" $1 ":" $2 }' | sort -u | xargs)
grep -qw "yrn-zyklus:FF:10" <<<"$plan" || fehler "Zyklusthread nicht SCHED_FIFO 10: $plan"
grep -qw "yrn-win:TS:-" <<<"$plan" || fehler "Hauptthread nicht normal: $plan"
n=$(journalctl -b -u yrn-win -o cat --no-pager | grep -c "Zyklen mit Echtzeitpriorität (SCHED_FIFO, Priorität 10)")
((n == 1)) || fehler "Echtzeitpriorität steht $n-mal im Journal"
sag "Threads: $plan"

# 3. A second copy, started by root outside the unit, cannot claim the port
# and does not touch it.
marke 31
timeout 20 /usr/bin/yrn-win --headless --modbus=127.0.0.1:1503 >/tmp/zweit.log 2>&1
rc=$?
marke 32
((rc == 1)) || fehler "zweite Kopie: Ende mit $rc statt 1"
grep -q "hält ein anderes Programm" /tmp/zweit.log || fehler "zweite Kopie: $(cat /tmp/zweit.log)"
sag "zweite Kopie: Ende mit 1, Schnittstelle belegt"

# 4. A Modbus write from inside the guest reaches the port registers.
marke 33
mbpoll -m tcp -a 1 -p 1502 -0 -t 4 -r 0 -1 127.0.0.1 0x5A 0xC3 >/tmp/mb.log 2>&1 ||
  fehler "mbpoll schreiben: $(cat /tmp/mb.log)"
marke 34
v=$(mbpoll -m tcp -a 1 -p 1502 -0 -t 4 -r 0 -c 2 -1 127.0.0.1 2>&1 | sed -n 's/^\[[0-9]*\]:[[:space:]]*\([0-9]*\).*/\1/p' | xargs)
[[ $v == "90 195" ]] || fehler "Holding Register nach dem Schreiben: $v"
sag "Modbus: A0/A1 = 5A/C3 geschrieben"

# 5. systemctl stop ends it in order within 1 s.
c=$(cursor)
systemctl stop yrn-win
# systemd's own record, from "deactivating" to "inactive": the client's
# D-Bus round trip in the emulated CPU is not the program's.
ms=$((($(wert InactiveEnterTimestampMonotonic) - $(wert ActiveExitTimestampMonotonic)) / 1000))
((ms < 1000)) || fehler "systemctl stop dauerte $ms ms"
journal_seit "$c" 6 | grep -q "beendet (SIGTERM)" || fehler "kein geordnetes Ende beim Stoppen"
[[ $(wert Result) == success ]] || fehler "Ergebnis nach dem Stoppen: $(wert Result)"
sag "systemctl stop: geordnetes Ende in $ms ms"
systemctl start yrn-win || fehler "Neustart nach dem Stoppen"

# 6. A crash and a hung loop are restarted.
pid=$(wert MainPID)
kill -SEGV "$pid"
laeuft_warten 20 "$pid" || fehler "nach SIGSEGV nicht wieder gestartet"
pid=$(wert MainPID)
c=$(cursor)
kill -STOP "$pid"
laeuft_warten 40 "$pid" || fehler "nach SIGSTOP (hängende Schleife) nicht wieder gestartet"
journalctl -b -u yrn-win --no-pager -o cat | grep -qi "watchdog" || fehler "kein Watchdog im Journal"
sag "SIGSEGV und SIGSTOP: neu gestartet (Neustarts: $(wert NRestarts))"

# 7. Twenty quick restarts by hand stay within the start limit.
for ((i = 0; i < 20; i++)); do
  systemctl restart yrn-win || fehler "Neustart $i schlug fehl"
done
laeuft_warten 10 || fehler "nach 20 Neustarts läuft der Dienst nicht"
sag "20 schnelle Neustarts: läuft"

# 8. Without parport_pc: the start fails, at error priority, with the
# cause; once the driver is loaded it runs on the direct path, restarted by
# systemd alone.
systemctl stop yrn-win
modprobe -r parport_pc || fehler "parport_pc nicht entladbar: $(lsmod | grep parport)"
c=$(cursor)
if timeout 60 systemctl start yrn-win 2>/dev/null; then
  fehler "ohne parport_pc meldet der Start Erfolg"
fi
sleep 1
f=$(journal_seit "$c" 3)
grep -q "meldet das System keine parallele Schnittstelle" <<<"$f" || fehler "ohne Treiber kein Grund bei err: $f"
grep -q "sudo modprobe parport_pc" <<<"$f" || fehler "ohne Treiber keine Abhilfe: $f"
grep -q "systemctl restart yrn-win" <<<"$f" || fehler "die Abhilfe nennt die Unit nicht: $f"
! grep -q "BENUTZER" <<<"$f" || fehler "Platzhalter in der Abhilfe: $f"
[[ $(wert ActiveState) != active ]] || fehler "ohne Treiber aktiv"
sag "ohne parport_pc: Start fehlgeschlagen, Grund und Abhilfe bei err"
modprobe parport_pc
laeuft_warten 30 || fehler "nach modprobe parport_pc läuft der Dienst nicht von selbst"
[[ $(wert StatusText) == "Schnittstelle 0x0378 (/dev/parport0 belegt)"* ]] || fehler "Status: $(wert StatusText)"
sag "modprobe parport_pc: läuft von selbst auf dem direkten Weg"

# 9. lp holding the port: the same, until lp goes.
systemctl stop yrn-win
modprobe lp
c=$(cursor)
if timeout 60 systemctl start yrn-win 2>/dev/null; then
  fehler "während lp die Schnittstelle hält, meldet der Start Erfolg"
fi
sleep 1
f=$(journal_seit "$c" 3)
grep -q "hält der Druckertreiber lp belegt" <<<"$f" || fehler "lp: kein Grund bei err: $f"
grep -q "modprobe -r lp" <<<"$f" || fehler "lp: keine Abhilfe: $f"
sag "lp hält die Schnittstelle: fehlgeschlagen, Grund bei err"
modprobe -r lp
laeuft_warten 30 || fehler "nach modprobe -r lp läuft der Dienst nicht von selbst"
sag "modprobe -r lp: läuft von selbst auf dem direkten Weg"

# 10. A safe state, as an administrator sets it: after a SIGKILL the unit's
# stop step writes it within a second (the port trace between markers 41
# and 42 must hold it).
mkdir -p /etc/systemd/system/yrn-win.service.d
printf '[Service]\nEnvironment="YRN_WIN_OPTIONEN=--sicherer-zustand=A0=00,A1=00"\n' \
  >/etc/systemd/system/yrn-win.service.d/sicher.conf
systemctl daemon-reload
systemctl restart yrn-win || fehler "Neustart mit sicherem Zustand"
laeuft_warten 30 || fehler "mit sicherem Zustand läuft der Dienst nicht"
# The journal's time of the first line after cursor $1 that holds $2, in
# monotonic seconds; empty when none within $3 s.
zeit_von() {
  local n z
  for ((n = 0; n < $3 * 10; n++)); do
    z=$(journalctl -b -u yrn-win --after-cursor="$1" -o short-monotonic --no-pager | grep -m1 -F "$2" |
        sed -n 's/^\[ *\([0-9.]*\)\].*/\1/p')
    [[ -n $z ]] && { echo "$z"; return 0; }
    sleep 0.1
  done
}
ucursor() { journalctl -b -u yrn-win -n 1 --show-cursor -o cat --no-pager | sed -n 's/^-- cursor: //p'; }
mbpoll -m tcp -a 1 -p 1502 -0 -t 4 -r 0 -1 127.0.0.1 0x5A 0xC3 >/tmp/mb.log 2>&1 || fehler "mbpoll: $(cat /tmp/mb.log)"
pid=$(wert MainPID)
c=$(ucursor)
marke 41
kill -KILL "$pid"
t1=$(zeit_von "$c" "sicherer Zustand ausgegeben (A0=00, A1=00) nach dem ungeordneten Ende" 20)
marke 42
t0=$(zeit_von "$c" "Main process exited" 1)
if [[ -z $t1 || -z $t0 ]]; then
  fehler "nach SIGKILL kein sicherer Zustand im Journal: $(journalctl -b -u yrn-win --after-cursor="$c" -o cat --no-pager)"
else
  ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%d", (b - a) * 1000 }')
  ((ms < 1000)) || fehler "sicherer Zustand erst $ms ms nach dem SIGKILL"
  sag "SIGKILL: sicherer Zustand $ms ms nach dem Ende des Prozesses"
fi
laeuft_warten 20 "$pid" || fehler "nach SIGKILL nicht wieder gestartet"

# 11. The same after the watchdog's abort of a hung loop (markers 43, 44).
mbpoll -m tcp -a 1 -p 1502 -0 -t 4 -r 0 -1 127.0.0.1 0x5A 0xC3 >/tmp/mb.log 2>&1 || fehler "mbpoll: $(cat /tmp/mb.log)"
pid=$(wert MainPID)
c=$(ucursor)
marke 43
kill -STOP "$pid"
t1=$(zeit_von "$c" "sicherer Zustand ausgegeben (A0=00, A1=00) nach dem ungeordneten Ende" 40)
marke 44
t0=$(zeit_von "$c" "Main process exited" 1)
w=$(zeit_von "$c" "atchdog" 1)
if [[ -z $t1 || -z $t0 ]]; then
  fehler "nach dem Watchdog kein sicherer Zustand: $(journalctl -b -u yrn-win --after-cursor="$c" -o cat --no-pager)"
else
  ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%d", (b - a) * 1000 }')
  ((ms < 1000)) || fehler "sicherer Zustand erst $ms ms nach dem Abbruch durch den Watchdog"
  sag "Watchdog (Zeitüberschreitung bei ${w:-?} s): sicherer Zustand $ms ms nach dem Ende des Prozesses"
fi
laeuft_warten 40 "$pid" || fehler "nach dem Watchdog nicht wieder gestartet"
rm -r /etc/systemd/system/yrn-win.service.d
systemctl daemon-reload

# 12. Without ppdev there is no exclusive claim: the service fails, with
# the cause at error priority, and runs once ppdev is back.
systemctl stop yrn-win
modprobe -r ppdev || fehler "ppdev nicht entladbar: $(lsmod | grep ppdev)"
c=$(cursor)
if timeout 60 systemctl start yrn-win 2>/dev/null; then
  fehler "ohne ppdev meldet der Start Erfolg"
fi
sleep 1
f=$(journal_seit "$c" 3)
grep -q "Treiber ppdev nicht geladen" <<<"$f" || fehler "ohne ppdev kein Grund bei err: $f"
grep -q "sudo modprobe ppdev" <<<"$f" || fehler "ohne ppdev keine Abhilfe: $f"
[[ $(wert ActiveState) != active ]] || fehler "ohne ppdev aktiv"
sag "ohne ppdev: $(wert ActiveState), Grund und Abhilfe bei err"
modprobe ppdev
laeuft_warten 30 || fehler "nach modprobe ppdev läuft der Dienst nicht von selbst"
sag "modprobe ppdev: läuft von selbst, die Schnittstelle belegt"
exit 0
