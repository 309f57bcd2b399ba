// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The safe state of the outputs: per bit of A0 and A1 either a level or
// "keep". Written at start, on an ordered end, by the communication watchdog
// (KomWac) when the master or the broker goes away, and by the service's
// stop step after the program ended unordered.
//
// "Keep" is a whole nibble or nothing: the module latches four bits at a
// time and its outputs cannot be read back, so after an unordered end a
// nibble that mixed kept and set bits could not be written as it was
// meant. With whole nibbles all three cases write the same bits.
#include <QString>

#include <cstdint>
#include <optional>

class KanMod;
class ModBus;

struct SicZus {
    uint16_t maske = 0;  // bit i: A0.i (i < 8) or A1.(i-8) is set to its value; 0: kept
    uint16_t werte = 0;
    bool leer() const { return maske == 0; }
    bool operator==(const SicZus&) const = default;
    // The byte of channel kanal (0 = A0, 1 = A1) after applying to alt.
    uint8_t anwenden(int kanal, uint8_t alt) const
    {
        const auto m = uint8_t(maske >> (8 * kanal));
        const auto w = uint8_t(werte >> (8 * kanal));
        return uint8_t((alt & ~m) | (w & m));
    }
};

// The value of --sicherer-zustand: "A0=HH,A1=HH" (two hexadecimal digits)
// or a bit pattern of eight characters, bit 7 first, "0", "1" or "-" for
// keep, a "-" only for all four bits of a nibble ("A0=----0000"). A
// channel left out keeps its outputs. Empty and a fault in German in
// *fehler on bad input.
std::optional<SicZus> SicZusLes(const QString& text, QString* fehler);

// "A0=00, A1=----0101": hexadecimal where a channel is set whole, its bit
// pattern where it keeps a nibble, "A1 bleibt" where it keeps all.
QString SicZusTex(const SicZus& s);

// Writes the safe state through the model, as a remote write: both
// outputs in one output cycle. False, with nothing written, while a wiring
// test owns the outputs; true (nothing to do) for an empty state.
bool SicZusAnw(KanMod& mod, const SicZus& s);

// Writes the safe state straight to the module, for a process that has
// just claimed the port and knows nothing of what it latched: every nibble
// that is not kept is sent, whatever the bus last sent.
void SicZusBus(ModBus& bus, const SicZus& s);

// At start: the safe state written through the model, every nibble that is
// not kept sent whatever the bus believes it sent, so that the model and
// the module agree from the first cycle on (after an end the module holds
// the safe state already; at power-on it holds anything).
bool SicZusSta(KanMod& mod, const SicZus& s);
