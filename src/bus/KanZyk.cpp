// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/KanZyk.h"

#include "bus/KanAnz.h"
#include "bus/ModBus.h"
#include "shared/FarInd.h"
#include "shared/WerTex.h"

namespace {

// Indicators 3,2,1,0 of a nibble, highest first, from its value.
void HalAnz(KanAnz& anz, Kanal k, int16_t halbe, int16_t wert)
{
    for (int16_t b = 3; b >= 0; --b)
        anz.AnzFarSet(k, static_cast<int16_t>(4 * halbe + b), (wert >> b) & 1 ? FarBla : FarWei);
}

int16_t HalWer(const KanAnz& anz, Kanal k, int16_t halbe)
{
    int16_t n = 0;
    for (int16_t b = 0; b < 4; ++b)
        if (anz.AnzFar(k, static_cast<int16_t>(4 * halbe + b)) != FarWei)
            n = static_cast<int16_t>(n | (1 << b));
    return n;
}

}  // namespace

void KanAnz::EinWerAnz(int e0, int e1)
{
    DezAnzSet(Kanal::E0, DezTex(e0));
    DezAnzSet(Kanal::E1, DezTex(e1));
    HexAnzSet(Kanal::E0, HexTex(e0));
    HexAnzSet(Kanal::E1, HexTex(e1));
}

void EinKanAkt(ModBus& bus, KanAnz& anz)
{
    bus.EinKanLes();
    const int e0 = bus.HalE0U + 16 * bus.HalE0O;
    const int e1 = bus.HalE1U + 16 * bus.HalE1O;
    anz.EinWerAnz(e0, e1);
    HalAnz(anz, Kanal::E0, 0, bus.HalE0U);
    HalAnz(anz, Kanal::E0, 1, bus.HalE0O);
    HalAnz(anz, Kanal::E1, 0, bus.HalE1U);
    HalAnz(anz, Kanal::E1, 1, bus.HalE1O);
}

void AusKanAkt(ModBus& bus, KanAnz& anz)
{
    bus.HalA0U = HalWer(anz, Kanal::A0, 0);
    bus.HalA0O = HalWer(anz, Kanal::A0, 1);
    bus.HalA1U = HalWer(anz, Kanal::A1, 0);
    bus.HalA1O = HalWer(anz, Kanal::A1, 1);
    bus.AusKanSch();
}
