// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/TakGeb.h"

#include <algorithm>
#include <ctime>

qint64 TakGeb::JetztUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

qint64 TakGeb::Raster(qint64 frueh, int ms, int anderMs, qint64 anderUs)
{
    if (ms <= 0 || anderMs <= 0 || (ms % anderMs != 0 && anderMs % ms != 0))
        return frueh;
    // The finer of the two grids holds every tick of both clocks.
    const qint64 schritt = 1000LL * std::min(ms, anderMs);
    const qint64 abstand = frueh - anderUs;
    qint64 n = abstand / schritt;
    if (abstand > n * schritt)
        ++n;
    return anderUs + n * schritt;
}
