# SPDX-License-Identifier: GPL-3.0-or-later
# braucht CMD…: the commands a test needs. A missing one fails the test with
# the remedy; scripts/pakete_pruefen checks that each comes from a package
# scripts/setup installs, so a fresh machine has them all.
braucht() {
  local p
  for p; do
    command -v "$p" >/dev/null || { echo "FEHLER: $p fehlt (scripts/setup installiert sein Paket)" >&2; exit 1; }
  done
}
