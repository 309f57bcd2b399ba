// SPDX-License-Identifier: GPL-3.0-or-later
#include "wiring/VerLau.h"

#include "modell/KanMod.h"

#include <QTimer>

VerLau::VerLau(KanMod& mod, int takt, QObject* parent)
    : QObject(parent), mod_(mod), tim_(new QTimer(this)), mus_(VerMus())
{
    tim_->setInterval(takt);
    connect(tim_, &QTimer::timeout, this, &VerLau::schritt);
}

VerLau::~VerLau()
{
    if (laeuft_)
        zurueck();
}

void VerLau::starten()
{
    if (laeuft_)
        return;
    laeuft_ = true;
    sch_.clear();
    altA0_ = mod_.wert(Kanal::A0);
    altA1_ = mod_.wert(Kanal::A1);
    mod_.belegen();  // remote writes are refused until the walk is over
    mod_.ein().pausieren();
    mod_.aus().pausieren();
    tim_->start();
}

void VerLau::schritt()
{
    if (!laeuft_)
        return;
    const uint16_t aus = mus_[sch_.size()];
    mod_.ausWertSet(Kanal::A0, static_cast<uint8_t>(aus & 0xFF));
    mod_.ausWertSet(Kanal::A1, static_cast<uint8_t>(aus >> 8));
    mod_.ausZyk();
    mod_.einZyk();
    const auto ein = static_cast<uint16_t>(mod_.wert(Kanal::E0) | (mod_.wert(Kanal::E1) << 8));
    sch_.push_back({aus, ein});
    emit schrittGelaufen(static_cast<int>(sch_.size()), gesamt());
    if (sch_.size() < mus_.size())
        return;
    zurueck();
    emit beendet(VerAus(sch_));
}

void VerLau::abbrechen()
{
    if (!laeuft_)
        return;
    zurueck();
    emit abgebrochen();
}

void VerLau::zurueck()
{
    tim_->stop();
    laeuft_ = false;
    // The outputs as they were, on the module too; the inputs read once
    // more, so they show the module as it is now and not the last step.
    mod_.ausWertSet(Kanal::A0, altA0_);
    mod_.ausWertSet(Kanal::A1, altA1_);
    mod_.ausZyk();
    mod_.einZyk();
    mod_.aus().fortsetzen();
    mod_.ein().fortsetzen();
    mod_.freigeben();
}
