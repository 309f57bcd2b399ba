// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File access of the file manager: paths, the listing and case-blind lookup
// of settings files, reading with a size cap. Saving is the shared checked
// save (SicSpe), which also answers what a target is (DatZieArt).
#include "shared/SicSpe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// A settings file is read up to this size. Only its first 1802 bytes carry
// values; the cap keeps a huge file picked by mistake from filling memory.
inline constexpr qint64 DatLesMax = 1024 * 1024;

// The directory path, the separator unless the path ends with one, the name:
// "/" and "X.INI" give "/X.INI".
QString PfaVer(const QString& ver, const QString& nam);

// The path display: more than 31 characters become " / ... " and the last 21.
QString PfaKur(const QString& pfa);

// The entry nam in ver, found regardless of case: the exact name when it
// exists, else the first entry whose name differs only in case, else ver/nam.
QString DatFin(const QString& ver, const QString& nam);

// The files in ver matching *.ini in any case, sorted by name regardless of case.
QStringList IniDat(const QString& ver);

// Reads a settings file and joins its lines (see DatBytTex). On failure
// returns false; tex then holds the complete lines read before it.
bool EinDatLes(const QString& pfa, QString& tex);
// The same from an open device.
bool EinDatLes(QIODevice& ger, QString& tex);
