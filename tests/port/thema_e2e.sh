#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A privileged start loads no platform theme and so no GTK module the
# caller names: with Debian's GTK platform theme installed, a GNOME session
# (XDG_CURRENT_DESKTOP=GNOME) or QT_QPA_PLATFORMTHEME=gtk3, and a marker
# library in the caller's $HOME/.config/gtk-3.0/settings.ini (gtk-modules),
# the program with a file capability and as set-user-ID root must never run
# the marker; the same program without either must, or the check proves
# nothing. As nobody, in a private X server.
# Arguments: yrn-win. Needs root (setcap, setpriv, chown); skipped otherwise.
source "$(dirname "$0")/../e2e/e2e_lib.sh"
prog=$1
braucht Xvfb cc setpriv setcap
if [[ $(id -u) -ne 0 ]]; then
  echo "übersprungen: braucht root"; exit 77
fi
thema=$(ls /usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so 2>/dev/null | head -n1)
[[ -n $thema ]] || fehler "das GTK-Plattformthema (qt6-gtk-platformtheme) fehlt"
chmod 755 "$E2E_TMP"
x_starten

# The marker: a library whose constructor leaves a file behind.
cat >"$E2E_TMP/marke.c" <<C
#include <fcntl.h>
#include <unistd.h>
__attribute__((constructor)) static void marke(void)
{
    int fd = open("$E2E_TMP/gelaufen", O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd >= 0) { (void)!write(fd, "x", 1); close(fd); }
}
void gtk_module_init(int* argc, char*** argv) { (void)argc; (void)argv; }
C
cc -shared -fPIC -o "$E2E_TMP/libmarke.so" "$E2E_TMP/marke.c"
mkdir -p "$E2E_TMP/home/.config/gtk-3.0"
printf '[Settings]\ngtk-modules=%s\n' "$E2E_TMP/libmarke.so" >"$E2E_TMP/home/.config/gtk-3.0/settings.ini"
chmod -R a+rX "$E2E_TMP"
chmod 1777 "$E2E_TMP"  # the marker, written as nobody

cp "$prog" "$E2E_TMP/ohne"
cp "$prog" "$E2E_TMP/mit-faehigkeit"
cp "$prog" "$E2E_TMP/setuid"
chmod 755 "$E2E_TMP/ohne" "$E2E_TMP/mit-faehigkeit"
setcap cap_sys_rawio+ep "$E2E_TMP/mit-faehigkeit" 2>/dev/null || { echo "übersprungen: setcap geht hier nicht"; exit 77; }
chown root:root "$E2E_TMP/setuid" && chmod 4755 "$E2E_TMP/setuid"

lauf() {  # program, then environment assignments; true when the marker ran
  local p=$1
  shift
  rm -f "$E2E_TMP/gelaufen"
  env -i PATH=/usr/bin:/bin HOME="$E2E_TMP/home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$E2E_TMP" "$@" \
    setpriv --reuid=65534 --regid=65534 --clear-groups timeout -s KILL 6 "$p" --simulate \
    >"$E2E_TMP/lauf.log" 2>&1 || true
  [[ -e $E2E_TMP/gelaufen ]]
}

for umg in "XDG_CURRENT_DESKTOP=GNOME" "QT_QPA_PLATFORMTHEME=gtk3"; do
  lauf "$E2E_TMP/ohne" "$umg" || fehler "Kontrolllauf ($umg): die Markierung läuft nicht, die Prüfung beweist nichts: $(cat "$E2E_TMP/lauf.log")"
  ! lauf "$E2E_TMP/mit-faehigkeit" "$umg" || fehler "Start mit Fähigkeit ($umg) lädt das GTK-Modul des Aufrufers"
  ! lauf "$E2E_TMP/setuid" "$umg" || fehler "Start als set-user-ID ($umg) lädt das GTK-Modul des Aufrufers"
  echo "$umg: ohne Rechte geladen, mit Fähigkeit und set-user-ID nicht"
done
# The command-line form is refused.
set +e
meldung=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$E2E_TMP/mit-faehigkeit" -platformtheme gtk3 --simulate 2>&1)
rc=$?
set -e
[[ $rc -eq 2 && $meldung == *"-platformtheme: mit erhöhten Rechten"* ]] || fehler "-platformtheme: $rc $meldung"
echo "-platformtheme mit Fähigkeit abgewiesen"
