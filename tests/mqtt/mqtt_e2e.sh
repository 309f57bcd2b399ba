#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program against Debian's mosquitto (mqtt_peer.py), headless or
# windowed under an X server of its own, with its own runtime directory and
# session bus. Arguments: plain|passwort|tls, fenster|kopflos, yrn-win.
source "$(dirname "$0")/../e2e/e2e_lib.sh"
art=$1 lauf=$2 programm=$3
export XDG_RUNTIME_DIR=$E2E_TMP/laufzeit
mkdir -m 700 "$XDG_RUNTIME_DIR"
[[ $lauf == fenster ]] && x_starten
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/mqtt_peer.py" "$art" "$lauf" "$programm"
