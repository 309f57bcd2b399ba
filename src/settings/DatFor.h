// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file format as pure functions: building the two file texts,
// joining the bytes of a read file, taking fields by position and reading
// numbers from them. No widgets, no files; the commands and the file manager
// call these.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

inline constexpr int ZeiLan = 48;  // characters of a content line before CR LF

// Fills TexZei with blanks to 48 characters and appends CR LF; a text of 48
// characters or more only gets CR LF.
void ZeiAuf(QString& TexZei);

// The program-settings text: five sections of header line, value line and
// one empty line each (the file manager adds the final CR LF when saving).
QString ProEinTexBau(const QString& AdrParSch, const QString& EinAutWer, const QString& AusAutWer,
                     const QString& TimEinWer, const QString& TimAusWer);

// Names of the 32 bits, by group (0 = E0, 1 = E1, 2 = A0, 3 = A1) and bit.
using KanNamen = std::array<std::array<QString, 8>, 4>;

enum class KanBelFeh : int8_t {
    Kein,        // text built
    ZuLang,      // a line is longer than 48 characters
    NichtDarst,  // a line holds characters a settings file cannot store
};

struct KanBelErg {
    KanBelFeh feh = KanBelFeh::Kein;
    QString TexZei;    // on failure the offending line, without line end
    QString falZei;    // NichtDarst: the characters that cannot be stored
    std::array<QString, 4> KanBel;  // KanBelE0, KanBelE1, KanBelA0, KanBelA1
    QString KanBelGes;  // the four blocks joined
};

// The channel-assignment text: per group a header line and the lines
// "E0.i = name". Stops at the first line that is too long or cannot be stored.
KanBelErg KanBelBau(const KanNamen& namen);

// Characters of text that Windows-1252 cannot store, or that would break the
// line structure of a file (CR, LF); each listed once, in order. Empty if none.
QString NichtDarstZei(const QString& text);

// Bytes to write for a file text: Windows-1252 plus the final CR LF.
// Absent when the text holds characters Windows-1252 cannot store.
std::optional<QByteArray> DatByt(const QString& text);

// The text read from a file: Windows-1252 decoded, every line end (CR LF, CR
// or LF) removed, the lines joined.
QString DatBytTex(const QByteArray& byt);

// Characters anz from position start (counting from 1); fewer where the text
// ends earlier, none when it ends before start.
QString TeiTex(const QString& tex, int start, int anz);

struct ProEinFel {
    QString AdrParSch, EinAutWer, AusAutWer, TimEinWer, TimAusWer;
};
// The five fields of a joined program-settings text, by position.
ProEinFel ProEinFelLes(const QString& tex);

// The name of bit i of group b in a joined channel-assignment text: the 40
// characters at 56 + 48 * (9b + i), trailing blanks included.
QString KanNamLes(const QString& KanBelTex, int b, int i);

// The number of a settings value as a 16-bit integer: the number at the start
// of the text (sign, digits, decimal point and an exponent "E" or "D" as in
// "1E3"), blanks, tabs and line feeds ignored anywhere, 0 when the text does
// not begin with a number, rounded to the nearest integer with halves to the
// even neighbour. Absent when the result lies outside -32768..32767.
// A radix prefix such as "&H10" is not read as a number: the program writes
// decimal values only, and the intervals and check box values it reads are
// never hexadecimal.
std::optional<int16_t> WerZah(const QString& tex);
