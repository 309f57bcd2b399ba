#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A user switches A0 bit 3 on, sends the outputs to the module and reads the
# inputs back through the loopback plug: A0.3 and E0.3 must light up blue.
source "$(dirname "$0")/e2e_lib.sh"
programm=$1
lagtab_laden "$2"

x_starten
"$programm" --simulate=loopback >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
fenster=$(fenster_warten Kanalsteuerung 30)
kanal_ursprung "$fenster"

blau="0 0 255" weiss="255 255 255"
klick_kanal lblKanA0_3                                   # click area A0.3
farben_warten "shaKanA0_3=$blau" "shaKanA0_2=$weiss" "shaKanA0_4=$weiss"
klick_kanal comAusHan                                    # output "Handbetrieb"
klick_kanal comEinHan                                    # input "Handbetrieb"
farben_warten "shaKanA0_3=$blau" "shaKanA0_2=$weiss" "shaKanA0_4=$weiss" \
  "shaKanE0_3=$blau" "shaKanE0_2=$weiss" "shaKanE0_4=$weiss"
echo "A0.3 und E0.3 blau, Nachbarn weiß"
