// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sequence program ("Ablaufprogramm"): numbered steps, each setting some
// outputs and then passing on by one transition (a time, or a condition on
// the inputs with an optional timeout), followed by the next step, a jump,
// a loop or the end. Plain data and pure edits; no Qt objects, no model.
#include "programm/AblFor.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// Outputs of a step: for each of the 16 bits (bit i: A0.i for i < 8, else
// A1.(i-8)) unchanged (mask bit 0), or set to its value bit.
struct AblAus {
    uint16_t maske = 0;
    uint16_t werte = 0;
    bool operator==(const AblAus&) const = default;
    // The byte of channel kanal (0 = A0, 1 = A1) after applying to alt.
    uint8_t anwenden(int kanal, uint8_t alt) const
    {
        const auto m = uint8_t(maske >> (8 * kanal));
        const auto w = uint8_t(werte >> (8 * kanal));
        return uint8_t((alt & ~m) | (w & m));
    }
};

// A duration as written: the milliseconds and the unit the user chose.
enum class AblEin : uint8_t { Ms, S, Min, H };
struct AblDau {
    qint64 ms = 1000;
    AblEin ein = AblEin::S;
    bool operator==(const AblDau&) const = default;
};
inline constexpr qint64 AblDauMin = 1;
inline constexpr qint64 AblDauMax = 100LL * 3600 * 1000;  // 100 h

// A condition on the inputs E0 (kanal 0) and E1 (kanal 1).
enum class AblBedArt : uint8_t { Pegel, Steigt, Faellt, Maske };
struct AblBed {
    AblBedArt art = AblBedArt::Pegel;
    int kanal = 0;
    int bit = 0;          // Pegel, Steigt, Faellt
    int pegel = 1;        // Pegel: 0 or 1
    uint8_t maske = 0xFF; // Maske: (E & maske) == wert
    uint8_t wert = 0;
    bool operator==(const AblBed&) const = default;
    // Holds for the input bytes now, given the bytes at the previous sample.
    bool gilt(uint8_t e0, uint8_t e1, uint8_t e0Vor, uint8_t e1Vor) const;
};

enum class AblUebArt : uint8_t { Zeit, Bedingung };
struct AblUeb {
    AblUebArt art = AblUebArt::Zeit;
    AblDau zeit;          // Zeit
    AblBed bed;           // Bedingung
    bool mitMax = false;  // Bedingung with a timeout
    AblDau max;
    int sonst = 1;        // step taken when the timeout runs out
    bool operator==(const AblUeb&) const = default;
};

enum class AblFolArt : uint8_t { Weiter, Sprung, Schleife, Ende };
struct AblFol {
    AblFolArt art = AblFolArt::Weiter;
    int ziel = 1;  // Sprung: the step; Schleife: the first step of the block
    int anz = 2;   // Schleife: passes through the block in all
    bool operator==(const AblFol&) const = default;
};

// Version 2: an action on an output bit (ziel 0..15 as in AblAus) or a
// variable of the program (ziel = its index), with its qualifier:
// N while the step is active, S set and R reset (stored), P once on
// entry (an output: one pulse of PulsMs), D on after zeitMs while active,
// L on for zeitMs while active. On a counter, P counts up by one or,
// with nullen, sets it to 0; on a timer, S and P start it, R stops it.
enum class AblQua : uint8_t { N, S, R, P, D, L };
struct AblAkt {
    AblQua qua = AblQua::N;
    bool aufVar = false;
    int ziel = 0;
    qint64 zeitMs = 0;
    bool nullen = false;
    bool operator==(const AblAkt&) const = default;
};
inline constexpr qint64 AblPulsMs = 10;

// Version 2: a way out of a step. Tried in the order written; the first
// whose condition holds is taken. Targets: one step (Sprung; Weiter the
// next), several at once (Parallel), none (Ende: this chain ends). A join
// names the other steps (mit) that must be active too; all of them end.
enum class AblTraArt : uint8_t { Weiter, Sprung, Parallel, Ende };
struct AblTra {
    AblFor bed;
    AblTraArt art = AblTraArt::Weiter;
    std::vector<int> ziele;  // Sprung: one; Parallel: two or more
    std::vector<int> mit;    // join: the other source steps
    bool nach = false;       // written "nach <time>": the condition is T >= time
    bool operator==(const AblTra&) const = default;
};

struct AblSch {
    AblAus aus;
    AblUeb ueb;
    AblFol fol;
    std::vector<AblAkt> akt;  // version 2
    std::vector<AblTra> tra;  // version 2: the ways out (ueb and fol unused)
    QString kommentar;
    QStringList vor;  // comment and blank lines in the file before the step
    bool operator==(const AblSch&) const = default;
};

struct AblPro {
    // Applied on stop, abort, error and at the end; all outputs 0 unless set.
    AblAus sicher{0xFFFF, 0};
    bool sicZei = false;     // the file has a "sicher" line
    QStringList sicVor;      // lines before it
    QString sicKom;          // its comment
    std::vector<AblSch> schritte;
    QStringList schluss;     // comment and blank lines after the last step
    // Version 2: a step chain with actions, several ways out and
    // variables; the interlock that forces the safe state and the error
    // state from any step whenever it holds.
    int version = 1;
    std::vector<AblVar> vars;
    std::vector<QStringList> varVor;  // the lines before each declaration
    std::optional<AblFor> notaus;
    QStringList notVor;
    QString notKom;
    bool crlf = false;       // the file's lines end in CR LF
    bool operator==(const AblPro&) const = default;
};

inline constexpr int AblSchMax = 9999;
inline constexpr int AblSchlMax = 65535;

// The step numbers a step refers to are checked: every jump, timeout and
// loop target exists, a loop leads back. Returns one German text per fault
// ("Schritt 3: …"; a program without steps gets one text without a
// number), empty when the program can run.
QStringList AblProPru(const AblPro& p);

// Edits that keep the references right. Indices are 0-based; step numbers
// in references are 1-based.
// References to steps that exist follow the step they name; references to
// steps not written yet (beyond the last) keep their number.
// Inserts s before index i (i == size appends); references at or after it
// move up, s's own included (a duplicate's are in the old numbering).
void AblSchEin(AblPro& p, int i, const AblSch& s);
// Removes step i; references to it go to the step that takes its place
// (the new last step when it was the last), later ones move down.
void AblSchEnt(AblPro& p, int i);
// Swaps steps i and i + 1, and the references to them.
void AblSchTau(AblPro& p, int i);
