// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/KanKer.h"

#include "bus/KanZyk.h"
#include "bus/ModBus.h"
#include "modell/MonUhr.h"
#include "modell/TakGeb.h"
#include "modell/WecSig.h"
#include "shared/FarInd.h"
#include "shared/WerTex.h"

#include <utility>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

KanKer::KanKer(ModBus& bus, std::function<void()> wecken) : bus_(bus), wecken_(std::move(wecken))
{
    for (auto& kanal : far_)
        kanal.fill(FarWei);
    dez_.fill(QStringLiteral("0"));
    hex_.fill(QStringLiteral("00"));
    geb_[0] = new TakGeb([this] { takt(Seite::Ein); }, this);
    geb_[0]->setObjectName(QStringLiteral("timKanEin"));
    geb_[1] = new TakGeb([this] { takt(Seite::Aus); }, this);
    geb_[1]->setObjectName(QStringLiteral("timKanAus"));
    auftragWec_ = new WecSig([this] { abarbeiten(); }, this);
}

KanKer::~KanKer() = default;

void KanKer::uhrStarten(Seite s, int ms, qint64 erstUs)
{
    {
        const std::lock_guard<PriMx> l(ratMx_);
        zeiten_[size_t(s)].clear();
    }
    ++lauf_[size_t(s)];
    if (geb_[size_t(s)])
        geb_[size_t(s)]->starten(ms, erstUs);
}

void KanKer::uhrAnhalten(Seite s)
{
    if (geb_[size_t(s)])
        geb_[size_t(s)]->anhalten();
}

void KanKer::ausfuehren(const std::function<void()>& f)
{
    Auftrag a{&f};
    {
        const std::lock_guard<PriMx> l(aufMx_);
        auf_.push_back(&a);
    }
    auftragWec_->wecken();
    // Most calls are done within microseconds once the thread is awake:
    // look a little while before going to sleep on it.
    const qint64 bis = MonUs() + WarUs;
    while (!a.fertig.load(std::memory_order_acquire) && MonUs() < bis)
        std::this_thread::yield();
    std::unique_lock<PriMx> l(aufMx_);
    aufCv_.wait(l, [&a] { return a.fertig.load(std::memory_order_relaxed); });
}

void KanKer::beenden(QEventLoop* l)
{
    // Woken under the lock: a tick could see the flag first and end the
    // thread, closing the descriptor before the write.
    const std::lock_guard<PriMx> g(aufMx_);
    ende_ = l;
    auftragWec_->wecken();
}

void KanKer::abarbeiten()
{
    qint64 bis = 0;  // after a call: stay awake a little for the next one
    for (;;) {
        Auftrag* a = nullptr;
        {
            const std::lock_guard<PriMx> l(aufMx_);
            if (ende_) {
                ende_->quit();
                schluss_ = true;
                return;
            }
            if (!auf_.empty()) {
                a = auf_.front();
                auf_.pop_front();
            }
        }
        if (!a) {
            // A burst of calls (a flood of remote requests) then costs no
            // wake-up per call.
            if (bis == 0 || MonUs() >= bis || echtzeit_.load(std::memory_order_relaxed))
                return;
            std::this_thread::yield();
            continue;
        }
        (*a->f)();
        {
            const std::lock_guard<PriMx> l(aufMx_);
            a->fertig.store(true, std::memory_order_release);
        }
        aufCv_.notify_all();
        bis = MonUs() + WarUs;
    }
}

void KanKer::laufen(QEventLoop& l)
{
    std::array<pollfd, 3> fds{};
    while (!schluss_) {
        if (!geb_[0]->kernel() || !geb_[1]->kernel()) {
            l.exec();
            return;
        }
        // Calls first: one made before a tick fell due is carried out before it.
        fds = {pollfd{auftragWec_->fd(), POLLIN, 0}, pollfd{geb_[0]->fd(), POLLIN, 0},
               pollfd{geb_[1]->fd(), POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), -1) <= 0)
            continue;  // a signal: nothing happened
        if (fds[0].revents & POLLIN)
            auftragWec_->geweckt();
        for (size_t i = 0; i < 2 && !schluss_; ++i)
            if (fds[i + 1].revents & POLLIN)
                geb_[i]->wecken();
    }
}

void KanKer::takt(Seite s)
{
    // A call made before this tick fell due (a click, a remote write) is
    // carried out first, whatever order the wake-ups came in; if it stopped
    // this side, the tick is dropped.
    const unsigned lauf = lauf_[size_t(s)];
    abarbeiten();
    if (!geb_[size_t(s)] || !geb_[size_t(s)]->aktiv() || lauf != lauf_[size_t(s)])
        return;
    const qint64 jetzt = MonUs();
    {
        const std::lock_guard<PriMx> l(ratMx_);
        auto& z = zeiten_[size_t(s)];
        z.push_back(jetzt);
        while (!z.empty() && z.front() <= jetzt - 1000000)
            z.pop_front();
    }
    if (s == Seite::Ein)
        einZyk();
    else
        ausZyk();
}

size_t KanKer::takte(Seite s, qint64 nachUs) const
{
    const std::lock_guard<PriMx> l(ratMx_);
    const auto& z = zeiten_[size_t(s)];
    size_t n = 0;
    for (auto it = z.rbegin(); it != z.rend() && *it > nachUs; ++it)
        ++n;
    return n;
}

void KanKer::melden(KanMel m)
{
    bool leer = false;
    {
        const std::lock_guard<PriMx> l(melMx_);
        leer = mel_.empty();
        mel_.push_back(std::move(m));
    }
    if (leer && wecken_)
        wecken_();
}

std::vector<KanMel> KanKer::abholen()
{
    std::vector<KanMel> v;
    const std::lock_guard<PriMx> l(melMx_);
    v.swap(mel_);
    return v;
}

int16_t KanKer::AnzFar(Kanal k, int16_t bit) const
{
    return bitOk(bit) ? far_[idx(k)][size_t(bit)] : FarWei;
}

uint8_t KanKer::wert(Kanal k) const
{
    unsigned w = 0;
    for (size_t i = 0; i < 8; ++i)
        if (far_[idx(k)][i] != FarWei)
            w |= 1u << i;
    return static_cast<uint8_t>(w);
}

void KanKer::AnzFarSet(Kanal k, int16_t bit, int16_t farbe)
{
    if (!bitOk(bit))
        return;
    int16_t& f = far_[idx(k)][size_t(bit)];
    if (f == farbe)
        return;
    f = farbe;
    KanMel m;
    m.art = KanMel::Art::Farbe;
    m.k = k;
    m.bit = bit;
    m.farbe = farbe;
    melden(std::move(m));
}

void KanKer::DezAnzSet(Kanal k, const QString& text)
{
    if (dez_[idx(k)] == text)
        return;
    dez_[idx(k)] = text;
    KanMel m;
    m.art = KanMel::Art::Dez;
    m.k = k;
    m.text = text;
    melden(std::move(m));
}

void KanKer::HexAnzSet(Kanal k, const QString& text)
{
    if (hex_[idx(k)] == text)
        return;
    hex_[idx(k)] = text;
    KanMel m;
    m.art = KanMel::Art::Hex;
    m.k = k;
    m.text = text;
    melden(std::move(m));
}

void KanKer::DatWerAnz()
{
    for (Kanal k : {Kanal::E0, Kanal::E1, Kanal::A0, Kanal::A1}) {
        const int w = wert(k);
        DezAnzSet(k, DezTex(w));
        HexAnzSet(k, HexTex(w));
    }
}

void KanKer::ausBitKli(Kanal k, int16_t bit)
{
    if (!bitOk(bit) || (k != Kanal::A0 && k != Kanal::A1))
        return;
    const int16_t f = AnzFar(k, bit);
    if (f == FarBla)
        AnzFarSet(k, bit, FarWei);
    else if (f == FarWei)
        AnzFarSet(k, bit, FarBla);
    DatWerAnz();
}

void KanKer::einBitKli(Kanal k, int16_t bit)
{
    if (!bitOk(bit) || (k != Kanal::E0 && k != Kanal::E1))
        return;
    // What was read from the module is cleared in both input channels; the
    // user's red marks stay.
    for (int16_t j = 0; j < 8; ++j) {
        if (AnzFar(Kanal::E0, j) == FarBla)
            AnzFarSet(Kanal::E0, j, FarWei);
        if (AnzFar(Kanal::E1, j) == FarBla)
            AnzFarSet(Kanal::E1, j, FarWei);
    }
    const int16_t f = AnzFar(k, bit);
    if (f == FarRot)
        AnzFarSet(k, bit, FarWei);
    else if (f == FarWei)
        AnzFarSet(k, bit, FarRot);
    DatWerAnz();
}

void KanKer::ausWertSet(Kanal k, uint8_t wert)
{
    if (k != Kanal::A0 && k != Kanal::A1)
        return;
    for (int16_t i = 0; i < 8; ++i)
        AnzFarSet(k, i, (wert >> i) & 1 ? FarBla : FarWei);
    DatWerAnz();
}

void KanKer::einLoe()
{
    for (int16_t j = 0; j < 8; ++j) {
        AnzFarSet(Kanal::E0, j, FarWei);
        AnzFarSet(Kanal::E1, j, FarWei);
    }
    DatWerAnz();
}

void KanKer::ausLoe()
{
    for (int16_t j = 0; j < 8; ++j) {
        AnzFarSet(Kanal::A0, j, FarWei);
        AnzFarSet(Kanal::A1, j, FarWei);
    }
    DatWerAnz();
}

void KanKer::einZyk()
{
    const qint64 t = MonUs();
    EinKanAkt(bus_, *this);
    zykMel(Seite::Ein, t);
}

void KanKer::ausZyk()
{
    const qint64 t = MonUs();
    AusKanAkt(bus_, *this);
    zykMel(Seite::Aus, t);
}

void KanKer::zykMel(Seite s, qint64 zeitUs)
{
    KanMel m;
    m.art = KanMel::Art::Zyk;
    m.s = s;
    m.w = {wert(Kanal::E0), wert(Kanal::E1), wert(Kanal::A0), wert(Kanal::A1)};
    m.zeitUs = zeitUs;
    melden(std::move(m));
}

KanThr::KanThr(ModBus& bus, std::function<void()> wecken)
{
    thr_ = std::thread([this, &bus, w = std::move(wecken)]() mutable { lauf(bus, std::move(w)); });
    std::unique_lock<std::mutex> l(mx_);
    cv_.wait(l, [this] { return ker_ != nullptr; });
}

KanThr::~KanThr()
{
    // Through the core's own wake-up: a quit() from here could come before
    // the loop has begun and be lost. No call waits on the core while it goes.
    ker_->beenden(schleife_);
    thr_.join();
}

void KanThr::lauf(ModBus& bus, std::function<void()> wecken)
{
    pthread_setname_np(pthread_self(), "yrn-zyklus");
    // The loop first: it gives the thread the event dispatcher the clocks'
    // notifiers register with.
    QEventLoop schleife;
    KanKer ker(bus, std::move(wecken));
    {
        const std::lock_guard<std::mutex> l(mx_);
        schleife_ = &schleife;
        qthr_ = QThread::currentThread();
        ker_ = &ker;
        tid_ = gettid();
    }
    cv_.notify_all();
    ker.laufen(schleife);
}
