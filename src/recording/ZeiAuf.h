// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording behind the Zeitverlauf window: the four channel bytes at
// every change, stamped with the monotonic time in microseconds of the cycle
// that saw it, and the time stamps of each side's cycles for their timing.
// Memory is bounded: beyond a fixed count the oldest changes drop, and
// datenAb() says from when the values are known.
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include <QString>

struct ZeiPun {
    qint64 us = 0;                  // monotonic time, microseconds
    std::array<uint8_t, 4> wert{};  // E0, E1, A0, A1
    bool operator==(const ZeiPun&) const = default;
};

// A marker on the timeline: the trigger point of a fast capture, a step of
// a running program, or one the user set with a label of his own. Stamped
// with the model's monotonic clock like the changes.
enum class MarArt : uint8_t { Ausloeser = 0, Schritt = 1, Benutzer = 2 };
struct ZeiMar {
    qint64 us = 0;
    MarArt art = MarArt::Schritt;
    int32_t nummer = 0;  // the step's number; the user's marker's; 0 for the trigger
    QString text;        // optional, e.g. the step's comment or the user's label
    bool operator==(const ZeiMar&) const = default;
};
// "Auslöser", "Schritt 3", "Schritt 3: Ventil auf", or the user's label
// ("Marke 2" without one).
QString MarTex(const ZeiMar& m);

class ZeiAuf {
public:
    static constexpr size_t StdKap = size_t(1) << 20;  // changes kept: 16 MiB
    static constexpr size_t StePro = 16384;            // cycle stamps kept per side
    static constexpr size_t MarKap = 65536;            // markers kept

    // Starts at us with the values the channels show at that moment.
    ZeiAuf(qint64 us, const std::array<uint8_t, 4>& wert, size_t kapazitaet = StdKap);

    // A cycle of a side (0 = input, 1 = output) ran at us and left these values.
    void zyklus(int seite, const std::array<uint8_t, 4>& wert, qint64 us);
    // One sample of the inputs (fast capture): the outputs keep their values.
    void eingaenge(qint64 us, uint8_t e0, uint8_t e1);
    // One sample of all four channels (fast capture with outputs written).
    void probe(qint64 us, const std::array<uint8_t, 4>& wert) { ablegen(us, wert); }

    size_t anzahl() const { return pun_.size(); }
    const ZeiPun& operator[](size_t i) const { return pun_[i]; }  // 0 = oldest kept
    const ZeiPun& letzter() const { return pun_.back(); }
    qint64 beginn() const { return beginn_; }
    // Earliest time whose values are known: the start, or once older changes
    // dropped, the oldest change kept.
    qint64 datenAb() const { return pun_.front().us; }
    uint64_t verworfen() const { return verworfen_; }
    // The latest time covered: the last cycle or sample seen.
    qint64 ende() const { return ende_; }
    // The change in force at us (the last one at or before it); none before datenAb().
    std::optional<size_t> index(qint64 us) const;
    // Adds a marker in time order (one stamped earlier than the last, as a
    // capture's trigger merged afterwards, goes where it belongs). Beyond
    // MarKap the oldest drop.
    void marke(ZeiMar m);
    // Removes this marker; false when there is none such.
    bool markeEntfernen(const ZeiMar& m);
    const std::deque<ZeiMar>& marken() const { return mar_; }

    // Forgets the cycle stamps of both sides (after they rested), so their
    // timing starts afresh.
    void stempelNeu()
    {
        stempel_[0].clear();
        stempel_[1].clear();
    }
    // Cycle time stamps of a side, oldest first.
    const std::deque<qint64>& stempel(int seite) const { return stempel_[seite & 1]; }
    // Grows with every cycle or sample: a view repaints only when it moved.
    uint64_t stand() const { return stand_; }

private:
    void ablegen(qint64 us, const std::array<uint8_t, 4>& wert);

    std::deque<ZeiPun> pun_;
    size_t kap_;
    qint64 beginn_;
    qint64 ende_;
    uint64_t verworfen_ = 0;
    uint64_t stand_ = 0;
    std::array<std::deque<qint64>, 2> stempel_;
    std::deque<ZeiMar> mar_;
};
