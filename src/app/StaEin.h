// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program settings file named at start (--settings=DATEI): read and
// checked before the channels run, then applied to the two operating sides.
#include <QString>
#include <cstdint>
#include <optional>

class KanMod;

struct StaEin {
    QString AdrParSch;
    int16_t einAut = 0, ausAut = 0;  // "Automatik" values 0, 1, 2
    int16_t einInt = 1, ausInt = 1;  // intervals in ms, 1..6000
};

// The values of a joined program-settings text, checked as the address
// dialog and the controls would take them, and stricter than the file
// manager's reading: a field must hold exactly a value of its form (digits,
// no sign, point or exponent) with nothing but blanks after it on its line.
// A service started from such a file must not run on a half-read value.
// Absent, with the German reason in *fehler, when one is refused.
std::optional<StaEin> StaEinTex(const QString& tex, QString* fehler);

// The same from a file; *fehler names the file.
std::optional<StaEin> StaEinLes(const QString& pfad, QString* fehler);

// Sets both sides: "Automatik" values and intervals; a side whose value is 1
// starts at once, as if "Start" were pressed, so automatic operation runs
// without anyone at the window.
void StaEinAnw(KanMod& mod, const StaEin& e);
