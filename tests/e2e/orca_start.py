#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Debian's Orca for one test run, beside other runs of the same user.
#
# /usr/bin/orca renames its process to "orca" and then refuses to start
# while any other process of the user has that name ("pgrep -u UID -x
# orca"), wherever it runs; with --replace it would even kill the others.
# A test's Orca lives on its own X server and session bus and needs neither:
# this runs the same start code with both left out, so the test's Orca is
# not seen by, and does not see, any other Orca of the user (a second test
# run, or the user's own screen reader). Everything else, the options
# included, is Orca's own start.
import sys

START = "/usr/bin/orca"

with open(START, encoding="utf-8") as datei:
    quelle = datei.read()
umgebung = {"__name__": "orca_start", "__file__": START}
exec(compile(quelle, START, "exec"), umgebung)
for name in ("otherOrcas", "setProcessName", "main"):
    if not callable(umgebung.get(name)):
        sys.exit(f"orca_start: {START} hat kein {name}() mehr")
umgebung["otherOrcas"] = lambda: []
umgebung["setProcessName"] = lambda _name: False
sys.argv = [START] + sys.argv[1:]
sys.exit(umgebung["main"]())
