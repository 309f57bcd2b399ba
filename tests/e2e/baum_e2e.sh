#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every window of the program through the accessibility bus (baum.py): a
# private X server, a private session bus and runtime directory, on which
# the accessibility bus starts.
source "$(dirname "$0")/e2e_lib.sh"
programm=$1
hier=$(cd "$(dirname "$0")" && pwd)

x_starten
export XDG_RUNTIME_DIR=$E2E_TMP/lauf HOME=$E2E_TMP/heim
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$HOME"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
# Not exec'd: the exit handler still ends the X server and removes the
# temporary folder.
dbus-run-session -- bash -c '
  "$1" --simulate >"$2/app.log" 2>&1 &
  app=$!
  trap "kill $app 2>/dev/null" EXIT
  /usr/bin/python3 "$3/baum.py"
' _ "$programm" "$E2E_TMP" "$hier"
