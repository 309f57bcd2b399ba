// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ZeiAuf.h"

#include <algorithm>

ZeiAuf::ZeiAuf(qint64 us, const std::array<uint8_t, 4>& wert, size_t kapazitaet)
    : kap_(std::max<size_t>(kapazitaet, 2)), beginn_(us), ende_(us)
{
    pun_.push_back({us, wert});
}

void ZeiAuf::ablegen(qint64 us, const std::array<uint8_t, 4>& wert)
{
    ++stand_;
    // Stamps come from one monotonic clock; one that runs back (a capture
    // merged late) is held at the last time so the order stays.
    us = std::max(us, ende_);
    ende_ = us;
    if (wert == pun_.back().wert)
        return;
    pun_.push_back({us, wert});
    if (pun_.size() > kap_) {
        pun_.pop_front();
        ++verworfen_;
    }
}

void ZeiAuf::zyklus(int seite, const std::array<uint8_t, 4>& wert, qint64 us)
{
    auto& ste = stempel_[seite & 1];
    ste.push_back(std::max(us, ste.empty() ? us : ste.back()));
    if (ste.size() > StePro)
        ste.pop_front();
    ablegen(us, wert);
}

void ZeiAuf::eingaenge(qint64 us, uint8_t e0, uint8_t e1)
{
    std::array<uint8_t, 4> wert = pun_.back().wert;
    wert[0] = e0;
    wert[1] = e1;
    ablegen(us, wert);
}

std::optional<size_t> ZeiAuf::index(qint64 us) const
{
    const auto nach = std::upper_bound(pun_.begin(), pun_.end(), us,
                                       [](qint64 t, const ZeiPun& p) { return t < p.us; });
    if (nach == pun_.begin())
        return std::nullopt;
    return static_cast<size_t>(nach - pun_.begin()) - 1;
}

QString MarTex(const ZeiMar& m)
{
    if (m.art == MarArt::Ausloeser)
        return m.text.isEmpty() ? QStringLiteral("Auslöser") : QStringLiteral("Auslöser: ") + m.text;
    if (m.art == MarArt::Benutzer)
        return m.text.isEmpty() ? QStringLiteral("Marke %1").arg(m.nummer) : m.text;
    const QString s = QStringLiteral("Schritt %1").arg(m.nummer);
    return m.text.isEmpty() ? s : s + QStringLiteral(": ") + m.text;
}

void ZeiAuf::marke(ZeiMar m)
{
    ++stand_;
    const auto nach = std::upper_bound(mar_.begin(), mar_.end(), m.us,
                                       [](qint64 t, const ZeiMar& x) { return t < x.us; });
    mar_.insert(nach, std::move(m));
    if (mar_.size() > MarKap)
        mar_.pop_front();
}

bool ZeiAuf::markeEntfernen(const ZeiMar& m)
{
    const auto i = std::find(mar_.begin(), mar_.end(), m);
    if (i == mar_.end())
        return false;
    mar_.erase(i);
    ++stand_;
    return true;
}
