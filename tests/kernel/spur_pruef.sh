#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compares the parts of QEMU's port trace that gast_pruef.sh marked with what
# the module protocol prescribes: register, value and order, at base 0x378.
# A marker is a write to the status register (offset 1); every other line is
# one access, written W<offset>=<value> or R<offset>=<value>.
#   spur_pruef.sh <result dir>
set -euo pipefail
aus=$1
spur=$aus/spur.log
fehler() { echo "FEHLER: $*" >&2; exit 1; }

source "$(dirname "$0")/spur_lib.sh"

# One read transfer: module addresses 0..3 with control values 11, 10, 9, 8;
# what a read returns is the emulated port's business, so only R2 is given.
lesen=""
for s in 0b 0a 09 08; do
  lesen+="W0=05 W2=$s W0=04 W2=04 R2 W0=05 W0=07 "
done
# The typical event: A0 bit 3 set, so nibble 8 goes to module address 4
# (control 15), on the lines as its complement: register value 8 xor 4 = 12.
schreiben="W0=03 W2=0f W0=02 W2=0c W0=03 W0=07 "
# Then A0.3 off, A0.4, A1.0, A1.4 on: nibbles 0, 1, 1, 1 to addresses 4..7
# (control 15, 14, 13, 12), register values 0 xor 4 = 4 and 1 xor 4 = 5.
voll="W0=03 W2=0f W0=02 W2=04 W0=03 W0=07 W0=03 W2=0e W0=02 W2=05 W0=03 W0=07 "
voll+="W0=03 W2=0d W0=02 W2=05 W0=03 W0=07 W0=03 W2=0c W0=02 W2=05 W0=03 W0=07 "

# No start-up traffic to the module. The one exception is the claim of
# /dev/parport0: the kernel's driver writes the control register twice
# (PPCLAIM restores its saved state, 0x0C, with the interrupt enable that
# ppdev then sets, 0x1C). Before that the program reads the data register
# and puts the idle value 7 there unless it holds it, so those writes latch
# nothing; after it, it clears the interrupt enable again without changing
# the lines (0x1C -> 0x0C).
vergleiche "Start mit /dev/parport0 beansprucht" 1 2 "R0 W0=07 W2=1c W2=1c R2 W2=0c"
vergleiche "Start ohne Zugriff auf /dev/parport0" 8 9 ""
vergleiche "Start, während lp die Schnittstelle hält" 12 13 ""
vergleiche "Ausgang Handbetrieb (A0.3)" 2 3 "$schreiben"
vergleiche "Eingang Handbetrieb" 3 4 "$lesen"
vergleiche "zweiter Ausgang Handbetrieb, dann Eingang" 4 5 "$lesen"
vergleiche "Ausgang Handbetrieb, alle vier Halbbytes geändert, dann Eingang" 5 17 "$voll$lesen"
vergleiche "Start einer zweiten Kopie" 6 7 ""

# The input bytes the window showed must be what the read sequence makes of
# the values read back: nibble = (value and 15) xor 11, low nibble first.
mapfile -t werte < <(abschnitt 4 5 | sed -n 's/^R2=//p')
((${#werte[@]} == 4)) || fehler "keine vier Lesewerte im Abschnitt 4-5"
nib() { echo $(((16#$1 & 15) ^ 11)); }
e0=$(($(nib "${werte[1]}") * 16 + $(nib "${werte[0]}")))
e1=$(($(nib "${werte[3]}") * 16 + $(nib "${werte[2]}")))
bits() { local v=$1 i t=""; for i in 7 6 5 4 3 2 1 0; do t+=$(((v >> i) & 1)); done; echo "$t"; }
soll=$(printf 'E0 %s\nE1 %s' "$(bits $e0)" "$(bits $e1)")
[[ $(cat "$aus/eingaenge") == "$soll" ]] ||
  fehler "Eingänge im Fenster: $(cat "$aus/eingaenge" | xargs), aus der Spur: $(echo "$soll" | xargs)"
printf 'Eingänge aus den Lesewerten %s: E0 = %02X, E1 = %02X, so im Fenster\n' "${werte[*]}" $e0 $e1
