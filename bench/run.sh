#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks (CMake preset "bench", Release) and runs them all:
# the bus, the cycles with the channel window, the help texts, the rate at
# 1 ms and the start-up, offscreen and, where Xvfb is installed, under a
# private X server; then the soak run.
#
#   bench/run.sh [--dauerlauf=SEKUNDEN]   soak duration, default 600; 0 skips it
#
# Every result goes to the terminal and to build-bench/ergebnisse/.
set -eu

dauerlauf=600
for a in "$@"; do
    case "$a" in
    --dauerlauf=*) dauerlauf=${a#--dauerlauf=} ;;
    *) echo "Unbekannte Option: $a" >&2; exit 2 ;;
    esac
done

cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench

bin=build-bench
aus=$bin/ergebnisse
mkdir -p "$aus"

echo "Rechner: $(nproc) Kerne, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')" | tee "$aus/rechner.txt"
uname -sr | tee -a "$aus/rechner.txt"

lauf() {  # name, then the command
    name=$1
    shift
    echo
    echo "== $name"
    "$@" 2>&1 | tee "$aus/$name.txt"
}

# bench_takt on the last two cores, and its CPU hogs with it.
kerne="$(($(nproc) - 2)),$(($(nproc) - 1))"
takt() { "$bin/bench_takt" --kerne="$kerne" "$@"; }

QT_QPA_PLATFORM=offscreen
export QT_QPA_PLATFORM
lauf bus "$bin/bench_bus"
lauf zyklus "$bin/bench_zyklus"
lauf hilfe "$bin/bench_hilfe"
lauf modbus "$bin/bench_modbus"
lauf ablauf "$bin/bench_ablauf"
lauf takt-offscreen takt
lauf start-offscreen "$bin/bench_start"
lauf zeitverlauf-offscreen "$bin/bench_zeitverlauf"

if command -v Xvfb >/dev/null 2>&1; then
    # A private X server on a free display; Xvfb names it on descriptor 3.
    nummer=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$nummer" 2>/dev/null &
    xpid=$!
    trap 'kill "$xpid" 2>/dev/null; rm -f "$nummer"' EXIT
    i=0
    while [ ! -s "$nummer" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    if [ -s "$nummer" ]; then
        DISPLAY=:$(cat "$nummer")
        QT_QPA_PLATFORM=xcb
        export DISPLAY QT_QPA_PLATFORM
        lauf zyklus-xvfb "$bin/bench_zyklus"
        lauf takt-xvfb takt --benchmark_filter=-kopflos  # the headless cases ran above
        lauf start-xvfb "$bin/bench_start"
        lauf zeitverlauf-xvfb "$bin/bench_zeitverlauf" --benchmark_filter=Beide
        QT_QPA_PLATFORM=offscreen
    else
        echo "Xvfb startet nicht: die Messungen unter X entfallen." >&2
    fi
else
    echo "Xvfb ist nicht installiert: die Messungen unter X entfallen." >&2
fi

if [ "$dauerlauf" != 0 ]; then
    lauf dauerlauf "$bin/bench_dauerlauf" --dauer="$dauerlauf"
fi
