// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/KanMod.h"

#include "modell/MonUhr.h"
#include "modell/WecSig.h"
#include "shared/FarInd.h"

#include <QMetaMethod>
#include <QThread>

#include <utility>

BetUhr KanMod::uhr(Seite s)
{
    BetUhr u;
    u.starten = [this, s](int ms, qint64 erstUs) { aufZyklus([this, s, ms, erstUs] { ker_->uhrStarten(s, ms, erstUs); }); };
    u.anhalten = [this, s] { aufZyklus([this, s] { ker_->uhrAnhalten(s); }); };
    u.takte = [this, s](qint64 nachUs) { return ker_->takte(s, nachUs); };
    return u;
}

KanMod::KanMod(ModBus& bus, QObject* parent)
    : QObject(parent),
      wec_(new WecSig([this] { abholen(); }, this)),
      thr_(std::make_unique<KanThr>(bus, [this] { wec_->wecken(); })),
      ein_([this] { einZyk(); }, uhr(Seite::Ein), this),
      aus_([this] { ausZyk(); }, uhr(Seite::Aus), this)
{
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

void KanMod::connectNotify(const QMetaMethod& signal)
{
    if (ker_ && signal == QMetaMethod::fromSignal(&KanMod::zykGelaufen))
        ker_->zykMelden(true);
}

void KanMod::disconnectNotify(const QMetaMethod& signal)
{
    // Called with Qt's connection lock held (a receiver being destroyed):
    // whether anyone still listens is asked later, at the next take. An
    // invalid method is "all signals".
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&KanMod::zykGelaufen))
        zykPruefen_.store(true, std::memory_order_relaxed);
}

void KanMod::abholen()
{
    if (!ker_)
        return;
    if (zykPruefen_.exchange(false, std::memory_order_relaxed))
        ker_->zykMelden(isSignalConnected(QMetaMethod::fromSignal(&KanMod::zykGelaufen)));
    for (KanMel& m : ker_->abholen())
        offen_.push_back(std::move(m));
    // A receiver that calls the model again takes the newer changes into
    // the same queue; they are signalled after the older ones.
    if (imAbholen_)
        return;
    imAbholen_ = true;
    while (!offen_.empty()) {
        // One batch: what a frame's worth of cycles changed is signalled
        // once per bit and display, as the state at its end (a bit that
        // went on and off again says nothing); every cycle is reported.
        std::deque<KanMel> stapel;
        stapel.swap(offen_);
        std::array<std::array<int16_t, 8>, 4> vorher = far_;
        std::array<bool, 4> anz{};
        std::vector<const KanMel*> zyk;
        for (const KanMel& m : stapel) {
            switch (m.art) {
            case KanMel::Art::Farbe: far_[idx(m.k)][size_t(m.bit)] = m.farbe; break;
            case KanMel::Art::Dez:
                anz[idx(m.k)] = anz[idx(m.k)] || dez_[idx(m.k)] != m.text;
                dez_[idx(m.k)] = m.text;
                break;
            case KanMel::Art::Hex:
                anz[idx(m.k)] = anz[idx(m.k)] || hex_[idx(m.k)] != m.text;
                hex_[idx(m.k)] = m.text;
                break;
            case KanMel::Art::Zyk: zyk.push_back(&m); break;
            }
        }
        for (size_t k = 0; k < 4; ++k)
            for (size_t b = 0; b < 8; ++b)
                if (far_[k][b] != vorher[k][b])
                    emit farbeGeaendert(static_cast<Kanal>(k), static_cast<int16_t>(b), far_[k][b]);
        for (size_t k = 0; k < 4; ++k)
            if (anz[k])
                emit anzeigeGeaendert(static_cast<Kanal>(k));
        for (const KanMel* m : zyk)
            emit zykGelaufen(m->s, m->w[0], m->w[1], m->w[2], m->w[3], m->zeitUs);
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
    uint8_t w = 0;
    if (einQ_ && (k == Kanal::E0 || k == Kanal::E1) && einQ_(k, w))
        return w;
    // From the cycle thread's latest state, without taking the changes:
    // a flood of remote reads costs no signals and no repaint.
    return ker_->wertLes(k);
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
    if (aus_.laeuft()) {
        // The output side sends it at its next tick: writes until then
        // coalesce, and none costs a call. A tick within a frame shows it
        // too; a longer interval needs the loop woken.
        const bool kurz = aus_.uhrAktiv() && 1000LL * aus_.uhrIntervall() <= BildUs;
        ker_->fernSet(k, wert, !kurz);
        return true;
    }
    // The byte and its output cycle in one go: no tick comes in between.
    aufZyklus([this, k, wert] {
        ker_->ausWertSet(k, wert);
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
