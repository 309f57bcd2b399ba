// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File access of the file manager: paths, the listing and case-blind lookup
// of settings files, reading with a size cap and saving through QSaveFile.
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

// What the target of a save is when it exists but is no regular file once
// links are followed ("ein Verzeichnis", "ein Gerät", "eine benannte Pipe",
// ...): such a target is never replaced. Empty for a regular file or none.
QString DatZieArt(const QString& pfa);

// Writes byt to pfa through QSaveFile: the old file stays whole unless the
// new one was written completely. False on failure; grund then holds the
// system's reason.
bool DatSch(const QString& pfa, const QByteArray& byt, QString* grund = nullptr);
