// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeitverlauf/ZeiAch.h"

#include <cmath>
#include <utility>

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
    const auto [einheit, name] = schritt >= 100'000 ? std::pair<qint64, const char*>{1'000'000, " s"}
                                 : schritt >= 100   ? std::pair<qint64, const char*>{1000, " ms"}
                                                    : std::pair<qint64, const char*>{1, " µs"};
    const qint64 b = us < 0 ? -us : us;
    QString t = QString::number(b / einheit);
    // Steps of 1, 2 or 5 times a power of ten: one decimal at most.
    if (schritt < einheit)
        t += QLatin1Char(',') + QString::number(b % einheit * 10 / einheit);
    return (us < 0 ? QStringLiteral("-") : QString()) + t + QString::fromUtf8(name);
}

QString ZeiTex(qint64 us)
{
    return sek(us, 6);
}
