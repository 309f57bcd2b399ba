// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast capture's loop: reads E0 and E1 over its own bus object as fast
// as the port allows and keeps the samples where a channel changed. Runs on
// a worker thread that has the port to itself; output bytes handed to it
// (remote writes meanwhile) it writes between two samples. It can wait for
// a trigger, keeping a share of the time before it in a ring buffer.
#include "recording/ZeiAuf.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

class PortIo;

// When the capture proper begins.
struct SchAusl {
    enum class Art { Sofort, Steigend, Fallend, Muster };
    Art art = Art::Sofort;
    int bit = 0;           // edges: input bit 0..15 (E0.0..E0.7, E1.0..E1.7)
    uint16_t muster = 0;   // pattern: E0 in the low byte, E1 in the high
    uint16_t maske = 0;    // the bits of the pattern that count
    int vorProzent = 0;    // share of the duration kept from before the trigger
    qint64 wartenUs = 10'000'000;  // how long to wait for it at most
};

// Whether the sample neu (after alt; erster: there is no alt) fires t.
// Edges need a sample before; a pattern fires as soon as it holds.
bool AuslTrifft(const SchAusl& t, uint16_t alt, uint16_t neu, bool erster);

// A pattern as typed: per channel eight characters, bit 7 first, 1 = on,
// 0 = off, x = any; channels separated by blanks, in the order E0 E1 (A0 A1);
// channels left out count as any. False for anything else or more than
// kanaele channels.
bool MusLes(const QString& tex, int kanaele, uint32_t& wert, uint32_t& maske);

// Output bytes on their way to the worker; geben() is safe from any thread.
// The other way, the inputs of the latest sample, for reads meanwhile.
class SchAus {
public:
    void geben(int kanal, uint8_t wert);  // kanal 2 = A0, 3 = A1
    // Takes what came since the last call (worker).
    bool nehmen(std::vector<std::pair<int, uint8_t>>& ziel);
    bool leer();
    // Worker: E0 and E1 as last read. Any thread: them, false before the first sample.
    void einSet(uint8_t e0, uint8_t e1) { ein_.store(0x10000u | uint32_t(e1) << 8 | e0, std::memory_order_release); }
    bool ein(uint8_t& e0, uint8_t& e1) const
    {
        const uint32_t w = ein_.load(std::memory_order_acquire);
        e0 = uint8_t(w);
        e1 = uint8_t(w >> 8);
        return (w & 0x10000u) != 0;
    }

private:
    std::atomic<uint32_t> ein_ = 0;
    std::mutex mx_;
    std::vector<std::pair<int, uint8_t>> offen_;
    std::atomic<bool> da_ = false;
};

struct SchPar {
    qint64 dauerUs = 1'000'000;
    SchAusl ausl;
    uint8_t a0 = 0, a1 = 0;                     // outputs at the start
    std::array<int16_t, 4> altAus{};            // nibbles last sent (AltA0U..AltA1O)
};

struct SchErg {
    std::deque<ZeiPun> pun;   // the sample in force at abUs, then every change
    int64_t lesungen = 0;     // read transfers done
    qint64 abUs = 0;          // monotonic time where the kept data begin
    qint64 bisUs = 0;         // and when the last sample ended
    double rateHz = 0;        // read transfers per second over the whole run
    bool abgebrochen = false;
    bool ausgeloest = false;  // the trigger fired (always with Sofort)
    bool zeitAus = false;     // waited for the trigger in vain
    qint64 auslUs = 0;        // the sample that fired it (when its read began)
    qint64 auslBisUs = 0;     // and when that read ended
    std::array<int16_t, 4> altAus{};  // nibbles last sent, for the program's bus
    int geschrieben = 0;      // output bytes written meanwhile
};

// Reads for dauerUs after the trigger (stops early once abbruch is set);
// stand counts the read transfers done so far, for a progress display.
SchErg SchLau(PortIo& port, const SchPar& par, const std::atomic<bool>& abbruch, std::atomic<int64_t>& stand,
              SchAus* aus = nullptr);
