// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which rows the Zeitverlauf shows, and in which order: the 32 bit strips
// and the four bus rows, each one hidden or moved on its own. Pure; the
// program keeps one while it runs, so the Zeitverlauf opens as it was left.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int SpuAnz = 36;  // rows: 0..31 the bits E0.0..A1.7, then the bus rows
inline constexpr int SpuBus = 32;  // row of channel k's bus: SpuBus + k

class ZeiOrd {
public:
    // Each channel's bus row, then its eight bits, E0 first.
    ZeiOrd();

    // Row from the top of a shown element (bit 0..31, bus SpuBus + k),
    // -1 for a hidden one.
    int zeile(int element) const { return element >= 0 && element < SpuAnz ? zeile_[std::size_t(element)] : -1; }
    // The element in a row, -1 past the last.
    int element(int zeile) const;
    int zeilen() const { return zeilen_; }
    // The shown bit strips, top to bottom.
    std::vector<int> bits() const;
    // The shown bit strip nearest below (schritt 1) or above (-1) a bit's
    // row, or -1 when there is none.
    int nachbarBit(int bit, int schritt) const;

    bool verborgen(int element) const { return zeile(element) < 0; }
    // Hides an element; the last shown bit strip stays (something must be
    // there to select). False when nothing changed.
    bool verbergen(int element);
    // Moves a shown element one shown row up (-1) or down (1), past hidden
    // ones. False at either end.
    bool schieben(int element, int richtung);
    void alleZeigen();
    void zuruecksetzen();
    bool etwasVerborgen() const { return zeilen_ < SpuAnz; }
    bool ursprung() const;

    bool operator==(const ZeiOrd& o) const { return folge_ == o.folge_ && aus_ == o.aus_; }

private:
    void neu();

    std::array<uint8_t, SpuAnz> folge_{};  // elements, top to bottom, the hidden ones too
    std::array<bool, SpuAnz> aus_{};      // hidden, by element
    std::array<int8_t, SpuAnz> zeile_{};  // derived: row by element
    int zeilen_ = SpuAnz;
};
