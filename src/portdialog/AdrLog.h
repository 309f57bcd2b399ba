// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port address logic of the address dialog, free of any widget: the
// check of an entry and the decimal value of an address text.
#include <QString>
#include <cstdint>

// Characters refused in an entry (checked after upper-casing, so no
// lower-case letters are needed).
inline const QString UngHexZei = QStringLiteral("<>?*|.,!§$%&/()=-\\GHIJKLMNOPQRSTUVWXYZ");

inline const QString AdrStd = QStringLiteral("0378");

// The text read as a hexadecimal literal "&H" + text of a 16-bit integer:
// 0000..7FFF give 0..32767, 8000..FFFF give -32768..-1. Reading stops at the
// first character that is not a hexadecimal digit (either case), so "3 78"
// reads as 3 and "#378" as 0. More than four digits cannot reach here from
// the dialog; should they, only the low 16 bits count.
int16_t AdrDezWer(const QString& text);

// The decimal display of an address text: plain, with a minus sign for
// negative values, no leading blank.
inline QString AdrDezTex(const QString& text) { return QString::number(AdrDezWer(text)); }

// The setting as the dialog opens: a text that is not exactly four
// characters long is replaced by the default.
inline QString AdrOefWer(const QString& AdrParSch) { return AdrParSch.size() == 4 ? AdrParSch : AdrStd; }

// Upper case, character by character, only where the capital is one
// character that Windows-1252 stores: "µ" is not made a Greek capital Mu,
// "ß" not "SS", "ÿ" becomes "Ÿ". The setting has to fit a settings file.
QString AdrGro(const QString& text);

struct AdrNeu {
    QString feld;       // what the entry field shows afterwards
    QString AdrParSch;  // the accepted setting, four characters
    QString dez;        // the decimal display
};

// "Neueinstellung": the entry upper-cased (AdrGro); more than four characters or any
// refused character give the default; the setting is the field padded with
// leading zeros to four characters, the field keeps the unpadded text.
AdrNeu AdrNeuEin(const QString& feld);
