#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Zeitverlauf's strips hidden and moved by keyboard and mouse, read over
# the accessibility bus (python3-pyatspi) as a screen reader would; a
# private X server, session bus and XDG_RUNTIME_DIR. E2E_BILDER=dir keeps
# a screenshot of the window afterwards.
[[ -n ${E2E_EIGENER_BUS:-} ]] || E2E_EIGENER_BUS=1 exec dbus-run-session -- "$0" "$@"
source "$(dirname "$0")/e2e_lib.sh"
programm=$1
hier=$(cd "$(dirname "$0")" && pwd)
export XDG_RUNTIME_DIR=$E2E_TMP/lauf HOME=$E2E_TMP/heim
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0

x_starten
"$programm" --simulate >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
kanal=$(fenster_warten Kanalsteuerung 30)
sleep 1
extras_oeffnen "$kanal" z Zeitverlauf >/dev/null
/usr/bin/python3 "$hier/spuren.py" || { bild; fehler "siehe oben"; }
if [[ -n ${E2E_BILDER:-} ]]; then bild; cp "$E2E_TMP/shot.png" "$E2E_BILDER/zeitverlauf-spuren.png"; fi
