// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Export of a recording: Value Change Dump for logic-analyser tools
// (sigrok/PulseView, GTKWave) and semicolon CSV as German spreadsheets read
// it. The writers stream: they hand the file's bytes out in pieces of a few
// tens of kilobytes, so no second copy of a long recording is ever held.
#include "recording/ZeiAuf.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>

// Where an export's bytes go, piece by piece; false stops the export.
using ExpAus = std::function<bool(QByteArrayView stueck)>;

// Bit names by index kanal * 8 + bit (E0.0 .. A1.7); empty: label only.
using BitNam = std::array<QString, 32>;

// "E0.0" .. "A1.7" for index 0..31.
QString BitLab(int index);

// The VCD reference of a bit: its label and name as one word of letters,
// digits and underscores ("E0_3_Endschalter_oben"); umlauts are spelt out.
QByteArray VcdNam(int index, const QString& name);

// Time scale 1 us, time 0 = datenAb(); one wire per bit, and with vektoren
// the four bytes as 8-bit vectors. The values at time 0 in $dumpvars, the
// end of the recording as the last time stamp. datum: wall-clock time of 0.
// Without vectors the file suits readers that take single bits only (the
// VCD input of libsigrok 0.5 stops at the first multi-bit value).
bool VcdSch(const ZeiAuf& auf, const BitNam& namen, bool vektoren, const QDateTime& datum,
            const QString& version, const ExpAus& aus);
// The same as one array (tests, small recordings).
QByteArray VcdTex(const ZeiAuf& auf, const BitNam& namen, bool vektoren, const QDateTime& datum,
                  const QString& version);

// UTF-8 with byte order mark, CR LF, ';' between fields: "Zeit in s" from
// datenAb() with a decimal comma, the four bytes in decimal, then the 32 bits
// as 0/1 under "E0.0 name". One row for the start and one per change.
bool CsvSch(const ZeiAuf& auf, const BitNam& namen, const ExpAus& aus);
QByteArray CsvTex(const ZeiAuf& auf, const BitNam& namen);
