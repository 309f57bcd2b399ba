// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/ModBus.h"

namespace {
constexpr int16_t DatRuh = 7;  // idle: strobe, read and write select inactive
constexpr int16_t LesZug = 4;  // read transfer: data register 5 / 4
constexpr int16_t SchZug = 2;  // write transfer: data register 3 / 2
constexpr int16_t LeiFre = 4;  // control value 4 puts all four lines high
}  // namespace

void ModBus::EinKanLes()
{
    if (verliehen)
        return;
    BasAdr = 0x378;
    const int16_t dat = BasAdr;
    const int16_t ste = static_cast<int16_t>(BasAdr + 2);
    // Control values 11, 10, 9, 8 put module addresses 0..3 on the lines.
    int16_t* const ziel[4] = {&HalE0U, &HalE0O, &HalE1U, &HalE1O};
    for (int16_t adr = 0; adr < 4; ++adr) {
        ZugArt = LesZug;
        port_.vbOut(dat, static_cast<int16_t>(ZugArt + 1));
        port_.vbOut(ste, static_cast<int16_t>(11 - adr));
        port_.vbOut(dat, ZugArt);
        port_.vbOut(ste, LeiFre);  // release the lines so that the module can drive them
        *ziel[adr] = static_cast<int16_t>((port_.vbInp(ste) & 15) ^ 11);
        port_.vbOut(dat, static_cast<int16_t>(LesZug + 1));
        port_.vbOut(dat, DatRuh);
    }
}

void ModBus::AusKanSch()
{
    if (verliehen)
        return;
    BasAdr = 0x378;
    const int16_t dat = BasAdr;
    const int16_t ste = static_cast<int16_t>(BasAdr + 2);
    // Control values 15, 14, 13, 12 put module addresses 4..7 on the lines.
    const int16_t* const neu[4] = {&HalA0U, &HalA0O, &HalA1U, &HalA1O};
    int16_t* const alt[4] = {&AltA0U, &AltA0O, &AltA1U, &AltA1O};
    for (int16_t i = 0; i < 4; ++i) {
        const int16_t n = *neu[i];
        if (n == *alt[i])
            continue;
        ZugArt = SchZug;
        port_.vbOut(dat, static_cast<int16_t>(ZugArt + 1));
        port_.vbOut(ste, static_cast<int16_t>(15 - i));
        port_.vbOut(dat, ZugArt);
        port_.vbOut(ste, static_cast<int16_t>((15 - n) ^ 11));  // the complement on the lines
        port_.vbOut(dat, static_cast<int16_t>(SchZug + 1));
        port_.vbOut(dat, DatRuh);
        *alt[i] = n;
    }
}
