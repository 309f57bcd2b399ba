// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/KomWae.h"

#include "modell/MonUhr.h"

#include <QTimer>

QString KomWaeTex(KomWaeZus z)
{
    switch (z) {
    case KomWaeZus::Aus: return QStringLiteral("aus");
    case KomWaeZus::Bereit: return QStringLiteral("wartet auf das erste Schreiben");
    case KomWaeZus::Scharf: return QStringLiteral("überwacht");
    case KomWaeZus::Abgelaufen: return QStringLiteral("abgelaufen, sicherer Zustand ausgegeben");
    }
    return {};
}

KomWae::KomWae(KanMod& mod, const SicZus& sicher, QObject* parent)
    : QObject(parent), mod_(mod), sic_(sicher), uhr_(new QTimer(this))
{
    uhr_->setSingleShot(true);
    uhr_->setTimerType(Qt::PreciseTimer);
    connect(uhr_, &QTimer::timeout, this, &KomWae::pruefen);
}

bool KomWae::zeitSet(int ms)
{
    if (ms != 0 && (ms < KomWaeMinMs || ms > KomWaeMaxMs))
        return false;
    ms_ = ms;
    if (ms == 0) {
        uhr_->stop();
        herr_ = nullptr;
        zusSet(KomWaeZus::Aus);
    } else if (zus_ == KomWaeZus::Scharf) {
        zuletzt_ = MonMs();
        uhr_->start(ms_);
    } else if (zus_ == KomWaeZus::Aus) {
        zusSet(KomWaeZus::Bereit);
    }
    return true;
}

void KomWae::anfrage(const void* herr, bool schreiben)
{
    if (ms_ == 0)
        return;
    if (schreiben && (zus_ != KomWaeZus::Scharf || herr != herr_ || herrWeg_)) {
        // The first write arms it; a write of another master takes it over.
        herr_ = herr;
        herrWeg_ = false;
        zuletzt_ = MonMs();
        uhr_->start(ms_);
        zusSet(KomWaeZus::Scharf);
        return;
    }
    if (zus_ == KomWaeZus::Scharf && herr == herr_ && !herrWeg_ && (schreiben || art_ == KomWaeArt::Jede))
        zuletzt_ = MonMs();
}

void KomWae::weg(const void* herr)
{
    if (herr == herr_)
        herrWeg_ = true;  // the identity may be reused by a new connection
}

void KomWae::ausloesen()
{
    if (zus_ == KomWaeZus::Aus || zus_ == KomWaeZus::Abgelaufen)
        return;
    uhr_->stop();
    const bool ok = SicZusAnw(mod_, sic_);
    herr_ = nullptr;
    zusSet(KomWaeZus::Abgelaufen);
    emit abgelaufen(ok);
}

void KomWae::pruefen()
{
    if (zus_ != KomWaeZus::Scharf)
        return;
    const qint64 rest = zuletzt_ + ms_ - MonMs();
    if (rest > 0) {
        uhr_->start(int(rest));
        return;
    }
    ausloesen();
}

void KomWae::zusSet(KomWaeZus z)
{
    if (z == zus_)
        return;
    zus_ = z;
    emit zustandGeaendert(z);
}
