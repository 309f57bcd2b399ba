// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sequence program ("Ablaufprogramm"): numbered steps, each setting some
// outputs and then passing on by one transition (a time, or a condition on
// the inputs with an optional timeout), followed by the next step, a jump,
// a loop or the end. Plain data and pure edits; no Qt objects, no model.
#include <QString>
#include <QStringList>

#include <cstdint>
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

struct AblSch {
    AblAus aus;
    AblUeb ueb;
    AblFol fol;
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
