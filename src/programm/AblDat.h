// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program file: UTF-8 text, one step per line, readable and editable in
// any editor. Pure functions.
//
//   YRN-WIN Ablaufprogramm 1
//   # a comment line
//   sicher A0=00000000 A1=00000000
//   1 A0=-------1 A1=-------- nach 2 s weiter # comment
//   2 A0=------1- A1=-------- wenn E0.3=1 max 5 s sonst 1 springe 1
//   3 A0=-------- A1=-------- wenn E0&0F=05 schleife 3 mal ab 1
//   4 A0=00000000 A1=-------- wenn E1.0 fällt ende
//
// A file whose first line says version 2 holds a step chain: the same
// lines, declarations (merker, zaehler, zeitgeber), an interlock (notaus)
// and, after the outputs, actions and ways out (AblSpr.h).
//
// Outputs are written bit 7 first: "1" on, "0" off, "-" unchanged. Reading
// checks the whole file and applies nothing when any line is wrong; each
// fault names its line. What the writer writes reads back to the same
// program, and writing that again gives the same bytes.
#include "programm/AblPro.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The first line of every program file: version 1, or 2 for a step chain
// with actions, several ways out, variables and an interlock.
inline constexpr const char* AblKopZei = "YRN-WIN Ablaufprogramm 1";
inline constexpr const char* AblKopZei2 = "YRN-WIN Ablaufprogramm 2";
// Bounds of what one file can make the program hold.
inline constexpr qint64 AblDatMax = 1024 * 1024;
inline constexpr int AblZeiMax = 4096;
inline constexpr int AblFehMax = 50;

struct AblLesErg {
    std::optional<AblPro> pro;  // set only when there is no fault
    QStringList fehler;         // "Zeile 3: …", at most AblFehMax and a last line saying more follow
};

// Version 2 files may name channels; namen resolves them (kanal*8 + bit,
// E0 = 0 … A1 = 3). What is written back is the bit.
AblLesErg AblProLes(const QByteArray& daten, const AblNamBit& namen = {});
// Reads a program file the user named, without ever waiting on a pipe or
// a device. On failure fehler holds the German reason, the file's faults
// one per line after the first.
std::optional<AblPro> AblDatLes(const QString& pfad, QString* fehler, const AblNamBit& namen = {});
QByteArray AblProTex(const AblPro& p);

// The parts of a step line, for the editor's cells. The readers return
// false with a German reason when the text is no valid part.
QString AblAusTex(const AblAus& a);             // "A0=-------1 A1=--------"
QString AblAusKan(const AblAus& a, int kanal);  // "-------1"
QString AblDauTex(const AblDau& d);             // "2 s"
QString AblUebTex(const AblUeb& u);             // "nach 2 s", "wenn E0.3 steigt max 5 s sonst 1"
QString AblFolTex(const AblFol& f);             // "weiter", "springe 3", "schleife 3 mal ab 1", "ende"
bool AblAusLes(const QString& text, AblAus& a, QString* fehler);  // "A0=… A1=…"
bool AblDauLes(const QString& text, AblDau& d, QString* fehler);
bool AblUebLes(const QString& text, AblUeb& u, QString* fehler);
bool AblFolLes(const QString& text, AblFol& f, QString* fehler);
