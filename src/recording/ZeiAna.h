// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The analyser's arithmetic on a recording: the next or previous edge of a
// bit, the next or previous place a pattern begins to hold, and the pulse
// measurements of a bit over a range. Pure functions.
#include "recording/ZeiAuf.h"

#include <QString>

#include <optional>

// The value of bit index (0..31: E0.0 .. A1.7) in a sample.
inline bool BitWer(const ZeiPun& p, int index)
{
    return p.wert[size_t(index / 8) & 3] >> (index % 8) & 1;
}

// The time of the first change of bit index after ab (vor: the last before ab).
std::optional<qint64> FlaNae(const ZeiAuf& auf, int index, qint64 ab, bool vor);

// Where the four bytes (E0 in bits 0..7 up to A1 in 24..31), masked, begin
// to equal wert: the first such change after ab (vor: the last before ab).
std::optional<qint64> MusSuc(const ZeiAuf& auf, uint32_t wert, uint32_t maske, qint64 ab, bool vor);

struct BitMes {
    int flanken = 0;  // changes of the bit inside the range
    int steigend = 0;
    // From complete pulses only (both edges inside the range).
    std::optional<qint64> hochMin, hochMax, tiefMin, tiefMax;
    std::optional<qint64> periode;  // mean time from one rising edge to the next
    std::optional<double> tastgrad; // share of high time over those periods, 0..1
};

BitMes BitMesBer(const ZeiAuf& auf, int index, qint64 von, qint64 bis);

// "12 Flanken · Periode 20,00 ms · 50,00 Hz · Tastgrad 50,0 % · high 10,00 ms
// bis 10,00 ms · low 10,00 ms bis 10,00 ms"; parts without data left out.
QString BitMesTex(const BitMes& m);

// A frequency in German form: "83,33 Hz", "1,25 kHz", "2,50 MHz".
QString FrqTex(double hz);
