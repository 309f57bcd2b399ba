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

struct HilLad {
    bool ok = false;
    QString text;  // the field text, or a one-line note when !ok
};

// Reads the file at pfad; a missing or unreadable file gives a note.
HilLad HilTexLes(const QString& pfad);
