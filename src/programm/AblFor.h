// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conditions of a step chain (file version 2): input bits, edges, the
// program's flags, counters and timers, the step time T, combined with
// NICHT, UND, ODER and parentheses:
//
//   E0.1 UND NICHT E1.3
//   (E0.0 ODER E0.1) UND T >= 2 s
//   E1.0 steigt ODER Runden >= 5 ODER Pause >= 500 ms
//
// A name is a variable of the program or, where a name table is handed
// in, a channel name standing for its input bit; it is written back as
// the bit, so renaming a channel later changes nothing. Pure functions.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

enum class AblVgl : uint8_t { Ge, Gt, Le, Lt, Eq, Ne };
enum class AblTok : uint8_t {
    Bit,        // kanal 0/1 = E0/E1, bit; flanke 0 level, 1 rising, -1 falling
    Merker,     // var
    Zaehler,    // var vgl wert
    Zeitgeber,  // var vgl wert (ms)
    SchZeit,    // T vgl wert (ms)
    Nicht,
    Und,
    Oder
};
struct AblTer {
    AblTok art = AblTok::Bit;
    int8_t flanke = 0;
    uint8_t kanal = 0;
    uint8_t bit = 0;
    int16_t var = 0;
    AblVgl vgl = AblVgl::Ge;
    qint64 wert = 0;
    bool operator==(const AblTer&) const = default;
};

// A condition: its terms in postfix order and its text as written back.
struct AblFor {
    std::vector<AblTer> rpn;
    QString text;
    bool operator==(const AblFor& o) const { return text == o.text && rpn == o.rpn; }
};

enum class AblVarArt : uint8_t { Merker, Zaehler, Zeitgeber };
struct AblVar {
    QString name;
    AblVarArt art = AblVarArt::Merker;
    bool operator==(const AblVar&) const = default;
};

// Resolves a name that is no variable to an input bit (kanal*8 + bit),
// or nothing.
using AblNamBit = std::function<std::optional<int>(const QString& name)>;

// Words of a condition: "(", ")", comparison signs and words, so
// "T>=2s" reads as "T >= 2s".
QStringList AblForTok(const QString& text);
// Reads a condition from the words at i on, stopping before a word for
// which ende is true outside parentheses. False with a German reason.
bool AblForLes(const QStringList& w, int& i, const std::vector<AblVar>& vars, const AblNamBit& namen,
               const std::function<bool(const QString&)>& ende, AblFor& f, QString* fehler);

// What a condition sees.
struct AblForUmg {
    uint8_t e[2] = {0, 0};
    uint8_t eVor[2] = {0, 0};
    bool flanken = true;  // false on a step's first sample: no edge counts
    qint64 schrittMs = 0;
    const std::vector<uint8_t>* merker = nullptr;
    const std::vector<qint64>* zaehler = nullptr;
    const std::vector<qint64>* zeitMs = nullptr;  // each timer's time, -1 when not running
};
bool AblForWer(const AblFor& f, const AblForUmg& u);
bool AblVglWer(AblVgl v, qint64 a, qint64 b);

// A duration "2 s", "2s", "500 ms", "1 min", "1 h" at w[i] (and w[i+1]).
bool AblForDau(const QStringList& w, int& i, qint64& ms, QString* fehler);
QString AblForDauTex(qint64 ms);
