// SPDX-License-Identifier: GPL-3.0-or-later
// Any text typed into the port address field.
#include "portdialog/AdrLog.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const QString feld = QString::fromUtf8(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    const AdrNeu neu = AdrNeuEin(feld);
    // The setting is always four characters and its display its own value.
    if (neu.AdrParSch.size() != 4 || neu.dez != AdrDezTex(neu.AdrParSch))
        std::abort();
    AdrDezWer(feld);
    AdrOefWer(feld);
    return 0;
}
