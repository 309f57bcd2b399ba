// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults of the simulated module's looped-back lines, to demonstrate and
// test the wiring test. Line 0..7 is A0.0..A0.7 -> E0.0..E0.7, line 8..15
// A1.0..A1.7 -> E1.0..E1.7.
#include <QString>
#include <cstdint>
#include <vector>

enum class SimFehArt : int16_t {
    Null,   // line held at 0
    Eins,   // line held at 1
    Kurz,   // two lines shorted
    Offen,  // line broken: its input is undriven
};

struct SimFeh {
    SimFehArt art = SimFehArt::Null;
    int16_t lei = 0;   // the line, 0..15
    int16_t mit = -1;  // the other line of a short, 0..15
    bool operator==(const SimFeh&) const = default;
};

// A fault that names lines outside 0..15, or a short of a line with itself.
bool SimFehGue(const SimFeh& f);

// What the 16 inputs read through the test plug while the output latches
// hold aus (A0 in bits 0-7, A1 in bits 8-15). Shorted lines carry the
// wired AND of their drivers (low wins, as with TTL outputs); a line held at
// 0 or 1 holds every line shorted to it (0 wins over 1); an open line leaves
// its input undriven, and undriven inputs read high. Invalid faults count
// for nothing.
uint16_t SimRueck(uint16_t aus, const std::vector<SimFeh>& fehler);

// "A0.3" for line 3, "A1.0" for line 8.
QString SimLeiNam(int16_t lei);
