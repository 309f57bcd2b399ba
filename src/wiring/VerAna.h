// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wiring test's analysis: which of the 16 output lines reaches its
// input through the test plug (A0 -> E0, A1 -> E1), and what is wrong with
// those that do not. Line 0..7 is A0.0..A0.7, line 8..15 A1.0..A1.7.
#include <QMetaType>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

inline constexpr int VerLeiAnz = 16;

// The outputs of each step: a single one through each line, then a single
// zero through each line (A0 in bits 0-7, A1 in bits 8-15).
std::vector<uint16_t> VerMus();

// One step as it ran: what was driven and what the inputs read back.
struct VerSch {
    uint16_t aus = 0;
    uint16_t ein = 0;
};

enum class VerZus : int16_t {
    InOrd,      // follows its output in every step
    BleNul,     // reads 0 in every step
    BleEin,     // reads 1 in every step: held at 1 or open (alike through the plug)
    Offen,      // every line reads 1 in every step: nothing is plugged in
    Verbunden,  // follows other lines too: shorted with the lines in mit
    Fehler,     // wrong, but in no pattern of the above
};

struct VerLei {
    VerZus zus = VerZus::InOrd;
    uint16_t mit = 0;  // lines it is connected with (Verbunden)
    bool operator==(const VerLei&) const = default;
};

using VerBer = std::array<VerLei, VerLeiAnz>;

// The analysis of the read-back patterns. A line is judged by its own bit
// in every step; a wrong reading in the step of another line (the single
// one or the single zero there) names that line as connected, where the
// wired AND or OR of the lines so named explains every reading.
VerBer VerAus(const std::vector<VerSch>& schritte);

// "A0.3"
QString VerLeiNam(int lei);
// The German verdict for one line ("in Ordnung", "verbunden mit Leitung A1.2").
QString VerTex(const VerLei& lei);
// The summary line under the report.
QString VerSum(const VerBer& ber);
Q_DECLARE_METATYPE(VerBer)
