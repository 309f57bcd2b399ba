#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The example drop-in for MQTT as systemd reads it over the service unit
# (any complaint fails), and its command line as the program reads it: the
# options are accepted and the client starts.
# Arguments: unit file, drop-in, yrn-win, man page.
set -euo pipefail
unit=$1 dropin=$2 prog=$3 man=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/man/man1" "$tmp/yrn-win.service.d"
cp "$man" "$tmp/man/man1/"
sed "s|/usr/bin/yrn-win|$prog|" "$unit" >"$tmp/yrn-win.service"
sed "s|/usr/bin/yrn-win|$prog|" "$dropin" >"$tmp/yrn-win.service.d/mqtt.conf"
set +e
aus=$(cd "$tmp" && MANPATH="$tmp/man" SYSTEMD_UNIT_PATH="$tmp:" SYSTEMD_LOG_COLOR=0 systemd-analyze verify yrn-win.service 2>&1)
rc=$?
set -e
if [[ $rc -ne 0 || -n $aus ]]; then
  echo "FEHLER: systemd-analyze verify mit dem Drop-in ($rc):"
  echo "$aus"
  exit 1
fi
echo "systemd-analyze verify mit dem Drop-in: keine Beanstandung"

# The last ExecStart= with %d as the credentials directory, on the simulated module.
zeile=$(grep '^ExecStart=/usr/bin/yrn-win ' "$dropin" | tail -n1)
[[ -n $zeile ]] || { echo "FEHLER: kein ExecStart mit /usr/bin/yrn-win"; exit 1; }
mkdir "$tmp/cred"
printf 'modul\ngeheim\n' >"$tmp/cred/mqtt-zugang"
chmod 600 "$tmp/cred/mqtt-zugang"
read -ra args <<<"${zeile#ExecStart=/usr/bin/yrn-win }"
args=("${args[@]//%d/$tmp/cred}")
"$prog" "${args[@]}" --simulate >"$tmp/log" 2>&1 &
pid=$!
for _ in $(seq 50); do grep -q "MQTT: Themen unter" "$tmp/log" && break; sleep 0.1; done
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || true
grep -q "MQTT: Themen unter yrn-win/werkstatt-1/" "$tmp/log" || { echo "FEHLER: das Programm nimmt die Optionen nicht:"; cat "$tmp/log"; exit 1; }
! grep -q geheim "$tmp/log" || { echo "FEHLER: das Passwort steht in der Ausgabe"; exit 1; }
echo "die Befehlszeile des Drop-ins startet den MQTT-Client"
