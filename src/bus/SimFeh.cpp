// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/SimFeh.h"

#include <array>

bool SimFehGue(const SimFeh& f)
{
    auto lei = [](int16_t l) { return l >= 0 && l < 16; };
    if (!lei(f.lei))
        return false;
    if (f.art == SimFehArt::Kurz)
        return lei(f.mit) && f.mit != f.lei;
    return true;
}

uint16_t SimRueck(uint16_t aus, const std::vector<SimFeh>& fehler)
{
    // Shorts join lines into groups (union-find over 16 lines).
    std::array<int, 16> grp{};
    for (int i = 0; i < 16; ++i)
        grp[static_cast<size_t>(i)] = i;
    auto wurzel = [&grp](int i) {
        while (grp[static_cast<size_t>(i)] != i)
            i = grp[static_cast<size_t>(i)];
        return i;
    };
    for (const SimFeh& f : fehler)
        if (SimFehGue(f) && f.art == SimFehArt::Kurz)
            grp[static_cast<size_t>(wurzel(f.lei))] = wurzel(f.mit);

    // Per group: held at 0, held at 1, else the AND of its drivers.
    std::array<int, 16> gehalten;  // -1 none, 0, 1
    gehalten.fill(-1);
    for (const SimFeh& f : fehler) {
        if (!SimFehGue(f) || (f.art != SimFehArt::Null && f.art != SimFehArt::Eins))
            continue;
        int& g = gehalten[static_cast<size_t>(wurzel(f.lei))];
        g = f.art == SimFehArt::Null ? 0 : (g == 0 ? 0 : 1);
    }
    std::array<bool, 16> pegel;
    pegel.fill(true);
    for (int i = 0; i < 16; ++i)
        if (!((aus >> i) & 1))
            pegel[static_cast<size_t>(wurzel(i))] = false;

    uint16_t ein = 0;
    for (int i = 0; i < 16; ++i) {
        const auto w = static_cast<size_t>(wurzel(i));
        const bool hoch = gehalten[w] >= 0 ? gehalten[w] == 1 : pegel[w];
        if (hoch)
            ein = static_cast<uint16_t>(ein | (1u << i));
    }
    for (const SimFeh& f : fehler)
        if (SimFehGue(f) && f.art == SimFehArt::Offen)
            ein = static_cast<uint16_t>(ein | (1u << f.lei));
    return ein;
}

QString SimLeiNam(int16_t lei)
{
    return QStringLiteral("A%1.%2").arg(lei / 8).arg(lei % 8);
}
