#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# After a test run: no process that a test of this build tree started may
# still run (an X server, a bus, a broker, the program). Each carries
# YRN_TESTLAUF, its test's runtime directory under BUILD/laufzeit, which
# names the test. Leftovers are listed and ended, and the check fails.
# Usage: tests/reste.sh BUILD
set -uo pipefail
lauf="$(cd "$1" && pwd)/laufzeit/"
sleep 2  # what a test's private session bus started ends shortly after it
reste=()
for p in /proc/[0-9]*; do
  test=$(tr '\0' '\n' 2>/dev/null <"$p/environ" | sed -n "s|^YRN_TESTLAUF=$lauf||p") || continue
  [[ -n $test ]] || continue
  pid=${p#/proc/}
  echo "übrig von $test: $pid $(tr '\0' ' ' 2>/dev/null <"$p/cmdline" | cut -c1-100)" >&2
  reste+=("$pid")
done
((${#reste[@]})) || exit 0
kill "${reste[@]}" 2>/dev/null
echo "Tests haben ${#reste[@]} Prozesse hinterlassen (beendet)" >&2
exit 1
