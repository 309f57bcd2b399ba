// SPDX-License-Identifier: GPL-3.0-or-later
// Any file picked in the file manager, read as either kind of settings file
// through the functions the file manager and the apply operations use.
#include "settings/DatFor.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const QByteArray byt(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    const QString tex = DatBytTex(byt);
    if (tex.contains(QLatin1Char('\r')) || tex.contains(QLatin1Char('\n')))
        std::abort();  // line ends never reach the joined text

    const ProEinFel fel = ProEinFelLes(tex);
    for (const QString* wert : {&fel.EinAutWer, &fel.AusAutWer, &fel.TimEinWer, &fel.TimAusWer})
        WerZah(*wert);
    WerZah(tex.left(64));

    KanNamen namen;
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 8; ++i) {
            namen[b][i] = KanNamLes(tex, b, i);
            if (namen[b][i].size() > 40)
                std::abort();
        }
    // What was read can be saved again, or is refused with a reason.
    const KanBelErg erg = KanBelBau(namen);
    if (erg.feh == KanBelFeh::Kein && !DatByt(erg.KanBelGes))
        std::abort();
    return 0;
}
