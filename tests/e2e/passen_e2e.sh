#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every window of the program lies with its frame on the screen, under
# openbox, on a screen of the size given (WIDTHxHEIGHT) and a scale factor
# (1 or 2, as QT_SCALE_FACTOR): each window behind the menus and the
# program buttons is opened and measured (passen.py).
source "$(dirname "$0")/e2e_lib.sh"
programm=$1
export E2E_BILD=$2
faktor=${3:-1}
hier=$(cd "$(dirname "$0")" && pwd)
export XDG_RUNTIME_DIR=$E2E_TMP/lauf
mkdir -m 700 "$XDG_RUNTIME_DIR"

x_starten
openbox >"$E2E_TMP/openbox.log" 2>&1 &
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 QT_SCALE_FACTOR=$faktor
read -r bw bh < <(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')
dbus-run-session -- bash -c '
  "$1" --simulate >"$2/app.log" 2>&1 &
  app=$!
  trap "kill $app 2>/dev/null" EXIT
  /usr/bin/python3 "$3/passen.py" "$app" "$4" "$5"
' _ "$programm" "$E2E_TMP" "$hier" "$bw" "$bh"
