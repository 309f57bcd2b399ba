// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/BetSei.h"

#include "modell/MonUhr.h"
#include "modell/TakGeb.h"

BetSei::BetSei(std::function<void()> zyklus, const QString& timName, QObject* parent)
    : QObject(parent), zyklus_(std::move(zyklus)), geb_(new TakGeb([this] { takt(); }, this))
{
    geb_->setObjectName(timName);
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
    if (laeuft_) {
        startUs_ = MonUs();
        zeiten_.clear();
    }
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
    if (an == geb_->aktiv())
        return;
    if (!an) {
        geb_->anhalten();
        return;
    }
    // The first tick one interval from now, or just after on the other
    // side's grid.
    qint64 erst = TakGeb::JetztUs() + 1000LL * taktIntervall_;
    if (partner_ && partner_->geb_->aktiv())
        erst = TakGeb::Raster(erst, taktIntervall_, partner_->geb_->intervall(), partner_->geb_->ursprungUs());
    geb_->starten(taktIntervall_, erst);
}

void BetSei::takt()
{
    if (!laeuft_ || pause_ > 0)
        return;
    const qint64 jetzt = MonUs();
    zeiten_.push_back(jetzt);
    while (!zeiten_.empty() && zeiten_.front() <= jetzt - 1000000)
        zeiten_.pop_front();
    zyklus_();
}

double BetSei::zykProSek() const
{
    if (!laeuft_ || pause_ > 0)
        return 0.0;
    const qint64 jetzt = MonUs();
    qint64 von = std::max(startUs_, jetzt - 1000000);
    size_t n = 0;
    for (auto it = zeiten_.rbegin(); it != zeiten_.rend() && *it > von; ++it)
        ++n;
    const qint64 dauer = jetzt - von;
    return dauer > 0 ? double(n) * 1e6 / double(dauer) : 0.0;
}
