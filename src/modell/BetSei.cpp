// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/BetSei.h"

#include "modell/MonUhr.h"
#include "modell/TakGeb.h"

#include <algorithm>

BetSei::BetSei(std::function<void()> zyklus, BetUhr uhr, QObject* parent)
    : QObject(parent), zyklus_(std::move(zyklus)), uhr_(std::move(uhr))
{
}

BetSei::~BetSei() = default;

BetSei::Zustand BetSei::zustand() const
{
    if (laeuft_)
        return Zustand::Lauf;
    return autWert_ == 1 ? Zustand::Bereit : Zustand::Hand;
}

bool BetSei::autWertSet(int16_t wert)
{
    if (wert < 0 || wert > 2)
        return false;
    if (laeuft_)
        staSto();
    if (wert != autWert_) {
        autWert_ = wert;
        emit zustandGeaendert();
    }
    return true;
}

bool BetSei::intervallSet(int16_t ms)
{
    if (ms < IntMin || ms > IntMax)
        return false;
    if (laeuft_)
        staSto();
    return intervallWaehlen(ms);
}

bool BetSei::intervallWaehlen(int16_t ms)
{
    if (ms < IntMin || ms > IntMax)
        return false;
    if (ms != intervall_) {
        intervall_ = ms;
        emit zustandGeaendert();
    }
    return true;
}

QString BetSei::knopfText() const
{
    switch (zustand()) {
    case Zustand::Lauf: return QStringLiteral("Stop");
    case Zustand::Bereit: return QStringLiteral("Start");
    case Zustand::Hand: break;
    }
    return QStringLiteral("Handbetrieb");
}

void BetSei::knopf()
{
    if (zustand() == Zustand::Hand) {
        zyklus_();
        return;
    }
    taktIntervall_ = intervall_;
    staSto();
}

void BetSei::staSto()
{
    const Zustand z = zustand();
    if (z == Zustand::Hand)
        return;
    laeuft_ = z == Zustand::Bereit;
    if (laeuft_)
        startUs_ = MonUs();
    timerSetzen();
    emit zustandGeaendert();
}

void BetSei::stoppen()
{
    if (laeuft_)
        staSto();
}

void BetSei::pausieren()
{
    ++pause_;
    timerSetzen();
}

void BetSei::fortsetzen()
{
    if (pause_ == 0)
        return;
    --pause_;
    timerSetzen();
}

void BetSei::timerSetzen()
{
    const bool an = laeuft_ && pause_ == 0;
    if (an == uhrAn_)
        return;
    uhrAn_ = an;
    if (!an) {
        uhr_.anhalten();
        return;
    }
    // The first tick one interval from now, or just after on the other
    // side's grid.
    qint64 erst = TakGeb::JetztUs() + 1000LL * taktIntervall_;
    if (partner_ && partner_->uhrAn_)
        erst = TakGeb::Raster(erst, taktIntervall_, partner_->uhrMs_, partner_->uhrUrUs_);
    uhrMs_ = std::max(1, taktIntervall_);
    uhrUrUs_ = erst;
    uhr_.starten(uhrMs_, erst);
}

double BetSei::zykProSek() const
{
    if (!laeuft_ || pause_ > 0)
        return 0.0;
    const qint64 jetzt = MonUs();
    const qint64 von = std::max(startUs_, jetzt - 1000000);
    const size_t n = uhr_.takte(von);
    const qint64 dauer = jetzt - von;
    return dauer > 0 ? double(n) * 1e6 / double(dauer) : 0.0;
}
