// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/AbsSta.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const QLocale& deutsch()
{
    static const QLocale l = [] {
        QLocale d(QLocale::German, QLocale::Germany);
        d.setNumberOptions(QLocale::OmitGroupSeparator);
        return d;
    }();
    return l;
}

// Nearest rank: the smallest value with at least q of all values at or below it.
qint64 rang(std::vector<qint64>& w, double q)
{
    const auto n = static_cast<qsizetype>(w.size());
    const auto k = std::clamp<qsizetype>(static_cast<qsizetype>(std::ceil(q * double(n))) - 1, 0, n - 1);
    std::nth_element(w.begin(), w.begin() + k, w.end());
    return w[static_cast<size_t>(k)];
}
}  // namespace

AbsSta AbsBer(const std::deque<qint64>& stempel, qint64 jetzt, qint64 fensterUs)
{
    AbsSta s;
    if (stempel.empty())
        return s;
    // Walk back from the newest stamp over the window.
    size_t erst = stempel.size() - 1;
    while (erst > 0) {
        const qint64 t = stempel[erst - 1];
        const bool imFenster = t >= jetzt - fensterUs;
        const bool mindestens = stempel.size() - erst < 3 && t >= jetzt - 30'000'000;
        if (!imFenster && !mindestens)
            break;
        --erst;
    }
    const size_t n = stempel.size() - erst;
    if (n < 2)
        return s;
    std::vector<qint64> abs;
    abs.reserve(n - 1);
    for (size_t i = erst + 1; i < stempel.size(); ++i)
        abs.push_back(stempel[i] - stempel[i - 1]);
    const qint64 laengster = *std::max_element(abs.begin(), abs.end());
    const qint64 spanne = stempel.back() - stempel[erst];
    s.abstaende = static_cast<int>(abs.size());
    s.proSek = spanne > 0 ? double(abs.size()) * 1e6 / double(spanne) : 0;
    s.medianUs = rang(abs, 0.5);
    s.p99Us = rang(abs, 0.99);
    s.laeuft = jetzt - stempel.back() <= std::max<qint64>(2 * laengster, 100'000) && spanne > 0;
    return s;
}

QString DauTex(qint64 us)
{
    const QLocale& d = deutsch();
    if (us >= 1'000'000)
        return d.toString(double(us) / 1e6, 'f', 2) + QStringLiteral(" s");
    if (us >= 10)
        return d.toString(double(us) / 1e3, 'f', 2) + QStringLiteral(" ms");
    return d.toString(us) + QStringLiteral(" µs");
}

QString AbsTex(const QString& seite, const AbsSta& sta)
{
    if (!sta.laeuft)
        return QStringLiteral("%1: keine Zyklen").arg(seite);
    return QStringLiteral("%1: %2 Zyklen/s · Abstand %3 (99 %: %4)")
        .arg(seite, deutsch().toString(sta.proSek, 'f', 1), DauTex(sta.medianUs), DauTex(sta.p99Us));
}
