// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel window as the channel cycles see it: 32 indicator colours and
// the byte displays of the two input channels. The bus knows no widget.
#include <QString>
#include <cstdint>

enum class Kanal : int16_t { E0 = 0, E1 = 1, A0 = 2, A1 = 3 };

class KanAnz {
public:
    virtual ~KanAnz() = default;
    // Palette index of indicator bit (0..7) of a channel: FarWei, FarBla or FarRot.
    virtual int16_t AnzFar(Kanal kanal, int16_t bit) const = 0;
    // Sets the indicator; setting the colour it already has does nothing.
    virtual void AnzFarSet(Kanal kanal, int16_t bit, int16_t farbe) = 0;
    // Captions of a channel's decimal and hexadecimal byte display.
    virtual void DezAnzSet(Kanal kanal, const QString& text) = 0;
    virtual void HexAnzSet(Kanal kanal, const QString& text) = 0;
    // The input cycle's displays from the two channel values: decimal E0,
    // E1, then hexadecimal E0, E1. A view that knows what it shows may skip
    // a channel whose value stayed (no texts built every tick).
    virtual void EinWerAnz(int e0, int e1);
};
