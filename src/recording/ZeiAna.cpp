// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ZeiAna.h"

#include "recording/AbsSta.h"

#include <QLocale>

#include <algorithm>

namespace {
uint32_t Wort(const ZeiPun& p)
{
    return uint32_t(p.wert[0]) | uint32_t(p.wert[1]) << 8 | uint32_t(p.wert[2]) << 16 | uint32_t(p.wert[3]) << 24;
}

// Index of the first change after ab.
size_t Nach(const ZeiAuf& auf, qint64 ab)
{
    const auto i = auf.index(ab);
    return i ? *i + 1 : 0;
}

template <typename Treffer>
std::optional<qint64> Suchen(const ZeiAuf& auf, qint64 ab, bool vor, Treffer treffer)
{
    if (!vor) {
        for (size_t i = std::max<size_t>(Nach(auf, ab), 1); i < auf.anzahl(); ++i)
            if (treffer(i))
                return auf[i].us;
        return std::nullopt;
    }
    // Strictly before ab.
    size_t i = Nach(auf, ab - 1);
    while (i-- > 1)
        if (treffer(i))
            return auf[i].us;
    return std::nullopt;
}

const QLocale& Deutsch()
{
    static const QLocale l(QLocale::German, QLocale::Germany);
    return l;
}
}  // namespace

std::optional<qint64> FlaNae(const ZeiAuf& auf, int index, qint64 ab, bool vor)
{
    return Suchen(auf, ab, vor, [&](size_t i) { return BitWer(auf[i], index) != BitWer(auf[i - 1], index); });
}

std::optional<qint64> MusSuc(const ZeiAuf& auf, uint32_t wert, uint32_t maske, qint64 ab, bool vor)
{
    const auto passt = [&](size_t i) { return (Wort(auf[i]) & maske) == (wert & maske); };
    return Suchen(auf, ab, vor, [&](size_t i) { return passt(i) && !passt(i - 1); });
}

BitMes BitMesBer(const ZeiAuf& auf, int index, qint64 von, qint64 bis)
{
    BitMes m;
    std::optional<qint64> letzte;
    std::optional<qint64> ersteSt, letzteSt;
    qint64 hochSeitErst = 0, hoch = 0;
    const auto merken = [](std::optional<qint64>& mn, std::optional<qint64>& mx, qint64 d) {
        mn = mn ? std::min(*mn, d) : d;
        mx = mx ? std::max(*mx, d) : d;
    };
    for (size_t i = std::max<size_t>(Nach(auf, von - 1), 1); i < auf.anzahl() && auf[i].us <= bis; ++i) {
        const bool a = BitWer(auf[i - 1], index), n = BitWer(auf[i], index);
        if (a == n)
            continue;
        const qint64 t = auf[i].us;
        ++m.flanken;
        if (letzte) {
            // The pulse that ends here: high if the bit was high before.
            merken(a ? m.hochMin : m.tiefMin, a ? m.hochMax : m.tiefMax, t - *letzte);
            if (a && ersteSt)
                hoch += t - *letzte;
        }
        if (n) {
            ++m.steigend;
            if (!ersteSt)
                ersteSt = t;
            else
                hochSeitErst = hoch;  // high time up to this rising edge
            letzteSt = t;
        }
        letzte = t;
    }
    if (m.steigend >= 2 && letzteSt > ersteSt) {
        const qint64 span = *letzteSt - *ersteSt;
        m.periode = span / (m.steigend - 1);
        m.tastgrad = double(hochSeitErst) / double(span);
    }
    return m;
}

QString FrqTex(double hz)
{
    const QLocale& d = Deutsch();
    if (hz >= 1e6)
        return d.toString(hz / 1e6, 'f', 2) + QStringLiteral(" MHz");
    if (hz >= 1e3)
        return d.toString(hz / 1e3, 'f', 2) + QStringLiteral(" kHz");
    return d.toString(hz, 'f', 2) + QStringLiteral(" Hz");
}

QString BitMesTex(const BitMes& m)
{
    const QLocale& d = Deutsch();
    QString t = m.flanken == 1 ? QStringLiteral("1 Flanke") : QStringLiteral("%1 Flanken").arg(m.flanken);
    if (m.periode && *m.periode > 0) {
        t += QStringLiteral(" · Periode ") + DauTex(*m.periode) + QStringLiteral(" · ") + FrqTex(1e6 / double(*m.periode));
        if (m.tastgrad)
            t += QStringLiteral(" · Tastgrad ") + d.toString(*m.tastgrad * 100.0, 'f', 1) + QStringLiteral(" %");
    }
    if (m.hochMin)
        t += QStringLiteral(" · high ") + DauTex(*m.hochMin) + QStringLiteral(" bis ") + DauTex(*m.hochMax);
    if (m.tiefMin)
        t += QStringLiteral(" · low ") + DauTex(*m.tiefMin) + QStringLiteral(" bis ") + DauTex(*m.tiefMax);
    return t;
}
