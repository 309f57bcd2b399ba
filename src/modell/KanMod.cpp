// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/KanMod.h"

#include "modell/MonUhr.h"
#include "modell/WecSig.h"
#include "shared/FarInd.h"

#include <QThread>
#include <QTimer>

#include <utility>

BetUhr KanMod::uhr(Seite s)
{
    BetUhr u;
    u.starten = [this, s](int ms, qint64 erstUs) { aufZyklus([this, s, ms, erstUs] { ker_->uhrStarten(s, ms, erstUs); }); };
    u.anhalten = [this, s] { aufZyklus([this, s] { ker_->uhrAnhalten(s); }); };
    u.takte = [this, s](qint64 nachUs) { return ker_->takte(s, nachUs); };
    return u;
}

#include <utility>

KanMod::KanMod(ModBus& bus, QObject* parent)
    : QObject(parent),
      wec_(new WecSig([this] { geweckt(); }, this)),
      thr_(std::make_unique<KanThr>(bus, [this] { wec_->wecken(); })),
      bild_(new QTimer(this)),
      ein_([this] { einZyk(); }, uhr(Seite::Ein), this),
      aus_([this] { ausZyk(); }, uhr(Seite::Aus), this)
{
    bild_->setSingleShot(true);
    bild_->setTimerType(Qt::PreciseTimer);
    connect(bild_, &QTimer::timeout, this, &KanMod::abholen);
    ein_.partnerSet(&aus_);
    aus_.partnerSet(&ein_);
    for (auto& kanal : far_)
        kanal.fill(FarWei);
    dez_.fill(QStringLiteral("0"));
    hex_.fill(QStringLiteral("00"));

    // One wake-up per batch of changes; the cycle thread only signals it.
    // The core ends with its thread, before this object.
    ker_ = thr_->ker();
}

KanMod::~KanMod()
{
    // The core, its clocks and their notifiers go on their own thread.
    thr_.reset();
    ker_ = nullptr;
}

void KanMod::aufZyklus(const std::function<void()>& f)
{
    if (QThread::currentThread() == thr_->qthread())
        f();
    else
        ker_->ausfuehren(f);
    abholen();
}

void KanMod::geweckt()
{
    const qint64 seit = MonUs() - abgeholtUs_;
    if (seit >= BildUs)
        abholen();
    else if (!bild_->isActive())
        bild_->start(static_cast<int>((BildUs - seit + 999) / 1000));
}

void KanMod::abholen()
{
    if (!ker_)
        return;
    abgeholtUs_ = MonUs();
    for (KanMel& m : ker_->abholen())
        offen_.push_back(std::move(m));
    // A receiver that calls the model again takes the newer changes into
    // the same queue; they are signalled after the older ones.
    if (imAbholen_)
        return;
    imAbholen_ = true;
    while (!offen_.empty()) {
        const KanMel m = std::move(offen_.front());
        offen_.pop_front();
        switch (m.art) {
        case KanMel::Art::Farbe:
            far_[idx(m.k)][size_t(m.bit)] = m.farbe;
            emit farbeGeaendert(m.k, m.bit, m.farbe);
            break;
        case KanMel::Art::Dez:
            dez_[idx(m.k)] = m.text;
            emit anzeigeGeaendert(m.k);
            break;
        case KanMel::Art::Hex:
            hex_[idx(m.k)] = m.text;
            emit anzeigeGeaendert(m.k);
            break;
        case KanMel::Art::Zyk:
            emit zykGelaufen(m.s, m.w[0], m.w[1], m.w[2], m.w[3], m.zeitUs);
            break;
        }
    }
    imAbholen_ = false;
}

int16_t KanMod::farbe(Kanal k, int16_t bit) const
{
    frisch();
    return bitOk(bit) ? far_[idx(k)][size_t(bit)] : FarWei;
}

uint8_t KanMod::wert(Kanal k) const
{
    frisch();
    unsigned w = 0;
    for (size_t i = 0; i < 8; ++i)
        if (far_[idx(k)][i] != FarWei)
            w |= 1u << i;
    return static_cast<uint8_t>(w);
}

QString KanMod::name(Kanal k, int16_t bit) const
{
    return bitOk(bit) ? nam_[idx(k)][size_t(bit)] : QString();
}

void KanMod::nameSet(Kanal k, int16_t bit, const QString& name)
{
    if (!bitOk(bit) || nam_[idx(k)][size_t(bit)] == name)
        return;
    nam_[idx(k)][size_t(bit)] = name;
    emit nameGeaendert(k, bit);
}

void KanMod::AnzFarSet(Kanal k, int16_t bit, int16_t farbe)
{
    aufZyklus([this, k, bit, farbe] { ker_->AnzFarSet(k, bit, farbe); });
}

void KanMod::DatWerAnz()
{
    aufZyklus([this] { ker_->DatWerAnz(); });
}

void KanMod::ausBitKli(Kanal k, int16_t bit)
{
    aufZyklus([this, k, bit] { ker_->ausBitKli(k, bit); });
}

void KanMod::einBitKli(Kanal k, int16_t bit)
{
    aufZyklus([this, k, bit] { ker_->einBitKli(k, bit); });
}

void KanMod::ausWertSet(Kanal k, uint8_t wert)
{
    aufZyklus([this, k, wert] { ker_->ausWertSet(k, wert); });
}

void KanMod::einLoe()
{
    aufZyklus([this] { ker_->einLoe(); });
}

void KanMod::ausLoe()
{
    aufZyklus([this] { ker_->ausLoe(); });
}

void KanMod::einZyk()
{
    aufZyklus([this] { ker_->einZyk(); });
}

void KanMod::ausZyk()
{
    aufZyklus([this] { ker_->ausZyk(); });
}

void KanMod::mitBus(const std::function<void(ModBus&)>& f)
{
    aufZyklus([this, &f] { ker_->mitBus(f); });
}

EchErg KanMod::echtzeit(bool aus, const std::function<QString(pid_t, int)>& rtkit)
{
    const pid_t tid = thr_->tid();
    EchWege w;
    w.direkt = [tid](int prio) { return EchDirekt(tid, prio); };
    if (rtkit)
        w.rtkit = [tid, &rtkit](int prio) { return rtkit(tid, prio); };
    EchErg e = EchAnf(aus, w);
    const bool an = e.art == EchArt::Direkt || e.art == EchArt::Rtkit;
    // Either way may have granted less than asked (a lower limit).
    if (an)
        e.prio = EchPrioJetzt(tid);
    ker_->echtzeitSet(an);
    return e;
}

void KanMod::belegen()
{
    if (++bel_ == 1)
        emit belegtGeaendert(true);
}

void KanMod::freigeben()
{
    if (bel_ == 0)
        return;  // one release too many: ignored, as a pause is
    if (--bel_ == 0)
        emit belegtGeaendert(false);
}

bool KanMod::ausFernSet(Kanal k, uint8_t wert)
{
    if (belegt() || (k != Kanal::A0 && k != Kanal::A1))
        return false;
    if (umL_) {
        ausWertSet(k, wert);
        umL_(k, wert);
        return true;
    }
    // The byte and its output cycle in one go: no tick comes in between.
    const bool zyk = !aus_.laeuft();
    aufZyklus([this, k, wert, zyk] {
        ker_->ausWertSet(k, wert);
        if (zyk)
            ker_->ausZyk();
    });
    return true;
}

bool KanMod::ausFernBeide(uint8_t a0, uint8_t a1)
{
    if (belegt())
        return false;
    if (umL_) {
        ausWertSet(Kanal::A0, a0);
        ausWertSet(Kanal::A1, a1);
        umL_(Kanal::A0, a0);
        umL_(Kanal::A1, a1);
        return true;
    }
    const bool zyk = !aus_.laeuft();
    aufZyklus([this, a0, a1, zyk] {
        ker_->ausWertSet(Kanal::A0, a0);
        ker_->ausWertSet(Kanal::A1, a1);
        if (zyk)
            ker_->ausZyk();
    });
    return true;
}

void KanMod::ausUmleiten(std::function<void(Kanal, uint8_t)> f)
{
    umL_ = std::move(f);
}

void KanMod::einFernLes()
{
    if (!belegt() && !umL_ && !ein_.laeuft())
        einZyk();
}
