#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every test of a build tree runs with a runtime directory of its own, and
with its home, configuration, cache and data directories and its session
bus address inside it, so that no test reaches another's files or the
desktop it was started from. Arguments: ctest, build tree."""
import json
import subprocess
import sys

ctest, bau = sys.argv[1:3]
liste = json.loads(subprocess.run([ctest, "--test-dir", bau, "--show-only=json-v1"],
                                  check=True, capture_output=True, text=True).stdout)
fehler, besitzer = [], {}
for test in liste["tests"]:
    name = test["name"]
    umgebung = {}
    for eigenschaft in test.get("properties", []):
        if eigenschaft["name"] == "ENVIRONMENT":
            umgebung = dict(e.split("=", 1) for e in eigenschaft["value"])
    lauf = umgebung.get("XDG_RUNTIME_DIR")
    if not lauf:
        fehler.append(f"{name}: kein eigenes XDG_RUNTIME_DIR")
        continue
    if lauf in besitzer:
        fehler.append(f"{name}: dasselbe XDG_RUNTIME_DIR wie {besitzer[lauf]}")
    besitzer[lauf] = name
    if not umgebung.get("DBUS_SESSION_BUS_ADDRESS", "").startswith(f"unix:path={lauf}/"):
        fehler.append(f"{name}: Sitzungsbus außerhalb des eigenen Laufzeitverzeichnisses")
    for variable in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
        if not umgebung.get(variable, "").startswith(f"{lauf}/"):
            fehler.append(f"{name}: {variable} außerhalb des eigenen Laufzeitverzeichnisses")
print(f"{len(besitzer)} Tests mit eigenem Laufzeitverzeichnis")
for f in fehler:
    print("FEHLER:", f, file=sys.stderr)
sys.exit(1 if fehler else 0)
