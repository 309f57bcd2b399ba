#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the service says in the journal when it cannot run: every reason to
# end with status 2 at error priority, once, without the program's name
# (the journal adds it); a failure the restarts repeat only once per ten
# minutes; the German bind errors with their remedy. The journal's stream
# is stood in for by a file whose device and inode JOURNAL_STREAM names, as
# systemd does.
# Arguments: yrn-win.
source "$(dirname "$0")/../e2e/e2e_lib.sh"
programm=$1
braucht stat

lauf() {  # options; the priority-marked lines in $E2E_TMP/err, the status in $rc
  : >"$E2E_TMP/err"
  set +e
  JOURNAL_STREAM=$(stat -c '%d:%i' "$E2E_TMP/err") INVOCATION_ID=0123 RUNTIME_DIRECTORY="$E2E_TMP/run" \
    "$programm" "$@" 2>>"$E2E_TMP/err" >/dev/null
  rc=$?
  set -e
}
mkdir -p "$E2E_TMP/run"

# Exit 2: every line at <3>, none with the program's name.
printf '[Kaputt]\r\n' >"$E2E_TMP/KAPUTT.INI"
printf 'kaputt\n' >"$E2E_TMP/KAPUTT.ABL"
for fall in "--gibtsnicht" "--modbus=1.2.3:1502" "--simulate=falsch" "--waechter=5" \
            "--settings=$E2E_TMP/KAPUTT.INI" "--programm=$E2E_TMP/KAPUTT.ABL"; do
  lauf --headless --simulate "$fall"
  [[ $rc -eq 2 ]] || fehler "$fall: Status $rc statt 2"
  [[ -s $E2E_TMP/err ]] || fehler "$fall: keine Meldung"
  grep -qv '^<3>' "$E2E_TMP/err" && fehler "$fall: Zeile ohne Fehlerpriorität: $(cat "$E2E_TMP/err")"
  grep -q 'yrn-win: ' "$E2E_TMP/err" && fehler "$fall: Programmname doppelt: $(cat "$E2E_TMP/err")"
done
echo "Status 2: jede Meldung mit Priorität err, ohne doppelten Namen"

# A failure that the restarts repeat: said in full once, then not again.
lauf --headless --io-base=0x2f8
[[ $rc -eq 1 ]] || fehler "ohne Schnittstelle: Status $rc statt 1: $(cat "$E2E_TMP/err")"
grep -q '^<3>.*Abhilfe' "$E2E_TMP/err" || fehler "ohne Schnittstelle: kein Grund mit Abhilfe: $(cat "$E2E_TMP/err")"
erst=$(cat "$E2E_TMP/err")
lauf --headless --io-base=0x2f8
[[ $rc -eq 1 && ! -s $E2E_TMP/err ]] || fehler "wiederholter Fehler erneut gemeldet ($rc): $(cat "$E2E_TMP/err")"
# Another failure is said at once.
lauf --headless --io-base=0x3bc
grep -q '^<3>.*0x03BC' "$E2E_TMP/err" || fehler "ein anderer Fehler wird nicht gemeldet: $(cat "$E2E_TMP/err")"
echo "wiederholter Fehler: einmal gemeldet ($(head -n1 <<<"$erst"))"

# Bind errors: German, with the remedy.
for fall in "[::ffff:127.0.0.1]:0|IPv4-Adresse ohne Klammern" "[fe80::1]:0|link-lokale Adresse"; do
  lauf --headless --simulate "--modbus=${fall%%|*}"
  [[ $rc -eq 1 ]] && grep -q "${fall#*|}" "$E2E_TMP/err" && ! grep -qi "unsupported" "$E2E_TMP/err" ||
    fehler "${fall%%|*}: $rc $(cat "$E2E_TMP/err")"
done
echo "Bindefehler: deutsch, mit Abhilfe"
