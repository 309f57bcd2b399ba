// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the help text files: where they are, how a file becomes the text
// of the help field.
#include <QByteArray>
#include <QString>

// The help file beside the program (directory proVer); if it is not there
// but an installed copy is (proVer/../share/yrn-win/), that one. Where
// neither exists, the path beside the program, so a message can name it.
// Exactly one separator goes between directory and name, also for "/".
QString HilDatPfa(const QString& proVer, const QString& name);

// Windows-1252 bytes to text.
QString HilDek(const QByteArray& daten);

// The field text of a file's bytes: every line (ended by CR LF, CR or LF;
// a last line without an end counts too) becomes a blank, the line and
// CR LF. Built in one pass.
QString HilTexAus(const QByteArray& daten);

// The part of a help file that is shown. The program's help files are about
// 12 KB; a text field holds several times its text in memory and fills in
// time that grows with it, so a file far larger (picked by mistake, or
// damaged) is shown up to here, whole lines only, with a note that the rest
// is missing: opening it never stalls the window nor fills the memory.
inline constexpr qint64 HilMax = 256 * 1024;

struct HilLad {
    bool ok = false;
    QString text;  // the field text, or a one-line note when !ok
    bool gekuerzt = false;  // longer than HilMax; text ends with HilGekNot()
};

// Reads the file at pfad: only a regular file, opened without waiting (see
// DatLesOef), at most HilMax bytes of it. A missing or unreadable file gives
// a note.
HilLad HilTexLes(const QString& pfad);

// The note at the end of a shortened help text.
QString HilGekNot();
