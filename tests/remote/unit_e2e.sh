#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# systemd-analyze verify on the service unit as installed, with the built
# program in place of /usr/bin/yrn-win and the man page its Documentation=
# names. Any complaint fails, warnings included.
# Arguments: unit file, yrn-win, man page.
set -euo pipefail
unit=$1 prog=$2 man=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/man/man1"
cp "$man" "$tmp/man/man1/"
grep -q '^ExecStart=/usr/bin/yrn-win ' "$unit" || { echo "FEHLER: ExecStart ruft nicht /usr/bin/yrn-win"; exit 1; }
sed "s|/usr/bin/yrn-win|$prog|" "$unit" >"$tmp/yrn-win.service"
set +e
aus=$(cd "$tmp" && MANPATH="$tmp/man" SYSTEMD_LOG_COLOR=0 systemd-analyze verify "$tmp/yrn-win.service" 2>&1)
rc=$?
set -e
if [[ $rc -ne 0 || -n $aus ]]; then
  echo "FEHLER: systemd-analyze verify ($rc):"
  echo "$aus"
  exit 1
fi
echo "systemd-analyze verify: keine Beanstandung"
