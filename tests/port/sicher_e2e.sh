#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A start with file capabilities must not read a plugin path the caller
# names: the real program, given CAP_SYS_RAWIO and started as an ordinary
# user, with QT_PLUGIN_PATH and QT_QPA_PLATFORM_PLUGIN_PATH pointing at
# watched directories. The same program without the capability must read
# them, or the watch proves nothing.
# Arguments: yrn-win, yrn_lesbeo. Needs root (setcap, setpriv); skipped otherwise.
set -euo pipefail
prog=$1 lesbeo=$2

if [[ $(id -u) -ne 0 ]] || ! command -v setcap >/dev/null || ! command -v setpriv >/dev/null; then
  echo "übersprungen: braucht root, setcap und setpriv"; exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
mkdir -p "$tmp/plug/platforms" "$tmp/qpa"
chmod -R 755 "$tmp/plug" "$tmp/qpa"
cp "$prog" "$tmp/yrn-win"
cp "$prog" "$tmp/yrn-win-ohne"
chmod 755 "$tmp/yrn-win" "$tmp/yrn-win-ohne"
setcap cap_sys_rawio+ep "$tmp/yrn-win" 2>/dev/null || { echo "übersprungen: setcap geht hier nicht"; exit 77; }

lauf() {  # program and arguments, as nobody; prints what was read
  env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$tmp" \
    QT_PLUGIN_PATH="$tmp/plug" QT_QPA_PLATFORM_PLUGIN_PATH="$tmp/qpa" \
    "$lesbeo" libqoffscreen "$tmp/plug" "$tmp/plug/platforms" "$tmp/qpa" -- \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
}

set +e
ohne=$(lauf "$tmp/yrn-win-ohne" -platform offscreen --simulate); rc_ohne=$?
mit=$(lauf "$tmp/yrn-win" -platform offscreen --simulate); rc_mit=$?
set -e
echo "ohne Fähigkeit ($rc_ohne): $ohne"
echo "mit Fähigkeit ($rc_mit): $mit"
[[ $rc_ohne -eq 1 ]] || { echo "FEHLER: der Kontrolllauf liest den Pluginpfad nicht"; exit 1; }
[[ $rc_mit -eq 0 ]] || { echo "FEHLER: der Start mit Fähigkeit liest den Pluginpfad"; exit 1; }

# The command-line form of the platform plugin path is refused as well.
set +e
meldung=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$tmp/yrn-win" -platform offscreen \
  -platformpluginpath "$tmp/qpa" --simulate 2>&1); rc=$?
set -e
[[ $rc -eq 2 && $meldung == *"-platformpluginpath: mit erhöhten Rechten"* ]] \
  || { echo "FEHLER: -platformpluginpath im Start mit Fähigkeit: $rc $meldung"; exit 1; }
echo "ok"
