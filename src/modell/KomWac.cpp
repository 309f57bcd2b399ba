// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/KomWac.h"

#include "modell/MonUhr.h"

#include <QTimer>

QString KomWacTex(KomWacZus z)
{
    switch (z) {
    case KomWacZus::Aus: return QStringLiteral("aus");
    case KomWacZus::Bereit: return QStringLiteral("wartet auf das erste Schreiben");
    case KomWacZus::Scharf: return QStringLiteral("überwacht");
    case KomWacZus::Abgelaufen: return QStringLiteral("abgelaufen, sicherer Zustand ausgegeben");
    }
    return {};
}

KomWac::KomWac(KanMod& mod, const SicZus& sicher, QObject* parent)
    : QObject(parent), mod_(mod), sic_(sicher), uhr_(new QTimer(this))
{
    uhr_->setSingleShot(true);
    uhr_->setTimerType(Qt::PreciseTimer);
    connect(uhr_, &QTimer::timeout, this, &KomWac::pruefen);
}

bool KomWac::zeitSet(int ms)
{
    if (ms != 0 && (ms < KomWacMinMs || ms > KomWacMaxMs))
        return false;
    ms_ = ms;
    if (ms == 0) {
        uhr_->stop();
        herr_ = 0;
        zusSet(KomWacZus::Aus);
    } else if (zus_ == KomWacZus::Scharf) {
        zuletzt_ = MonMs();
        uhr_->start(ms_);
    } else if (zus_ == KomWacZus::Aus) {
        zusSet(KomWacZus::Bereit);
    }
    return true;
}

void KomWac::anfrage(quint64 herr, bool schreiben)
{
    if (ms_ == 0)
        return;
    if (schreiben && (zus_ != KomWacZus::Scharf || herr != herr_ || herrWeg_)) {
        // The first write arms it; a write of another master takes it over.
        herr_ = herr;
        herrWeg_ = false;
        zuletzt_ = MonMs();
        uhr_->start(ms_);
        zusSet(KomWacZus::Scharf);
        return;
    }
    if (zus_ == KomWacZus::Scharf && herr == herr_ && !herrWeg_ && (schreiben || art_ == KomWacArt::Jede))
        zuletzt_ = MonMs();
}

void KomWac::weg(quint64 herr)
{
    if (herr == herr_)
        herrWeg_ = true;  // the identity may be reused by a new connection
}

void KomWac::ausloesen()
{
    if (zus_ == KomWacZus::Aus || zus_ == KomWacZus::Abgelaufen)
        return;
    uhr_->stop();
    const bool ok = SicZusAnw(mod_, sic_);
    herr_ = 0;
    zusSet(KomWacZus::Abgelaufen);
    emit abgelaufen(ok);
}

void KomWac::pruefen()
{
    if (zus_ != KomWacZus::Scharf)
        return;
    const qint64 rest = zuletzt_ + ms_ - MonMs();
    if (rest > 0) {
        uhr_->start(int(rest));
        return;
    }
    ausloesen();
}

void KomWac::zusSet(KomWacZus z)
{
    if (z == zus_)
        return;
    zus_ = z;
    emit zustandGeaendert(z);
}
