// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeitverlauf/ZeiAch.h"

#include <cmath>

qint64 AchSch(double usProPx, int minPx)
{
    const double ziel = usProPx * minPx;
    for (qint64 zehn = 1; zehn <= 1'000'000'000'000LL; zehn *= 10)
        for (qint64 f : {1, 2, 5})
            if (double(f * zehn) >= ziel)
                return f * zehn;
    return 1'000'000'000'000LL;
}

namespace {
QString sek(qint64 us, int stellen)
{
    const bool neg = us < 0;
    const qint64 b = neg ? -us : us;
    QString t = QString::number(b / 1'000'000);
    if (stellen > 0) {
        qint64 rest = b % 1'000'000;
        for (int i = stellen; i < 6; ++i)
            rest /= 10;
        t += QLatin1Char(',') + QString::number(rest).rightJustified(stellen, QLatin1Char('0'));
    }
    return (neg ? QStringLiteral("-") : QString()) + t + QStringLiteral(" s");
}
}  // namespace

QString AchTex(qint64 us, qint64 schritt)
{
    int stellen = 0;
    for (qint64 s = 1'000'000; s > schritt && stellen < 6; s /= 10)
        ++stellen;
    return sek(us, stellen);
}

QString ZeiTex(qint64 us)
{
    return sek(us, 6);
}
