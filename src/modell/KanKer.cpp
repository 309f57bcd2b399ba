// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/KanKer.h"

#include "bus/KanZyk.h"
#include "bus/ModBus.h"
#include "modell/MonUhr.h"
#include "shared/FarInd.h"
#include "shared/WerTex.h"

#include <algorithm>
#include <utility>

#include <linux/futex.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The loop's sleep: until *w is no longer alt or the absolute monotonic
// time bisUs (0: no time-out) has come.
void FutWar(std::atomic<uint32_t>& w, uint32_t alt, qint64 bisUs)
{
    timespec t{};
    t.tv_sec = static_cast<time_t>(bisUs / 1000000);
    t.tv_nsec = static_cast<long>((bisUs % 1000000) * 1000);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&w), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, alt,
            bisUs > 0 ? &t : nullptr, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void FutWec(std::atomic<uint32_t>& w)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&w), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0);
}

}  // namespace

// The futex's word is read as a plain 32-bit integer by the kernel.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

KanKer::KanKer(ModBus& bus, std::function<void()> wecken) : bus_(bus), wecken_(std::move(wecken))
{
    for (auto& kanal : far_)
        kanal.fill(FarWei);
    dez_.fill(QStringLiteral("0"));
    hex_.fill(QStringLiteral("00"));
}

KanKer::~KanKer() = default;

void KanKer::uhrStarten(Seite s, int ms, qint64 erstUs)
{
    {
        const std::lock_guard<PriMx> l(ratMx_);
        zeiten_[size_t(s)].clear();
    }
    Uhr& u = uhr_[size_t(s)];
    u.an = true;
    u.schrittUs = 1000LL * std::max(1, ms);
    u.ursprungUs = erstUs;
    u.faelligUs = erstUs;
}

void KanKer::uhrAnhalten(Seite s)
{
    uhr_[size_t(s)].an = false;
}

void KanKer::stossen()
{
    stoss_.fetch_add(1, std::memory_order_release);
    FutWec(stoss_);
}

void KanKer::ausfuehren(const std::function<void()>& f)
{
    Auftrag a{&f, MonUs()};
    {
        const std::lock_guard<PriMx> l(aufMx_);
        auf_.push_back(&a);
    }
    stossen();
    std::unique_lock<PriMx> l(aufMx_);
    aufCv_.wait(l, [&a] { return a.fertig.load(std::memory_order_relaxed); });
}

void KanKer::beenden()
{
    {
        const std::lock_guard<PriMx> g(aufMx_);
        ende_ = true;
    }
    stossen();
}

void KanKer::laufen()
{
    for (;;) {
        // Read before the work: a wake-up during it changes the word, and
        // the sleep below then returns at once.
        const uint32_t s = stoss_.load(std::memory_order_acquire);
        if (!runde())
            return;
        FutWar(stoss_, s, frist());
    }
}

qint64 KanKer::frist() const
{
    qint64 f = 0;
    const auto frueher = [&f](qint64 t) {
        if (t > 0 && (f == 0 || t < f))
            f = t;
    };
    for (const Uhr& u : uhr_)
        if (u.an)
            frueher(u.faelligUs);
    if (fernOffen_.load(std::memory_order_acquire))
        frueher(fernAnzUs_ + BildUs);
    // The model's thread is woken with a tick that comes within a frame
    // after its time anyway: no wake-up of its own for it.
    if (modWecUs_ > 0 && (f == 0 || f > modWecUs_ + BildUs))
        frueher(modWecUs_);
    return f;
}

bool KanKer::runde()
{
    for (;;) {
        const qint64 jetzt = MonUs();
        // The side whose tick is due first (the input side on a tie).
        int seite = -1;
        for (int i = 0; i < 2; ++i) {
            const Uhr& u = uhr_[size_t(i)];
            if (u.an && u.faelligUs <= jetzt && (seite < 0 || u.faelligUs < uhr_[size_t(seite)].faelligUs))
                seite = i;
        }
        // A call goes first only if it was made before that tick fell due:
        // so a click lands before the next cycle, and no flood of calls can
        // keep a due tick waiting for more than the call running.
        Auftrag* a = nullptr;
        {
            const std::lock_guard<PriMx> l(aufMx_);
            if (ende_)
                return false;
            if (!auf_.empty() && (seite < 0 || auf_.front()->zeitUs < uhr_[size_t(seite)].faelligUs)) {
                a = auf_.front();
                auf_.pop_front();
            }
        }
        if (a) {
            fernAnwenden();  // remote writes made before the call come first
            (*a->f)();
            veroeffentlichen();
            {
                const std::lock_guard<PriMx> l(aufMx_);
                a->fertig.store(true, std::memory_order_release);
            }
            aufCv_.notify_all();
            continue;
        }
        if (seite >= 0) {
            takt(static_cast<Seite>(seite), jetzt);
            continue;
        }
        if (fernOffen_.load(std::memory_order_acquire) && jetzt >= fernAnzUs_ + BildUs) {
            fernAnwenden();
            veroeffentlichen();
            continue;
        }
        if (modWecUs_ > 0 && jetzt >= modWecUs_) {
            modWecUs_ = 0;
            if (wecken_)
                wecken_();
        }
        return true;
    }
}

void KanKer::takt(Seite s, qint64 jetzt)
{
    Uhr& u = uhr_[size_t(s)];
    u.faelligUs = u.ursprungUs + ((jetzt - u.ursprungUs) / u.schrittUs + 1) * u.schrittUs;
    {
        const std::lock_guard<PriMx> l(ratMx_);
        auto& z = zeiten_[size_t(s)];
        z.push_back(jetzt);
        while (!z.empty() && z.front() <= jetzt - 1000000)
            z.pop_front();
    }
    if (s == Seite::Ein) {
        einZyk();
    } else {
        fernAnwenden();
        ausZyk();
    }
    veroeffentlichen();
}

void KanKer::fernSet(Kanal k, uint8_t wert, bool wecken)
{
    if (k != Kanal::A0 && k != Kanal::A1)
        return;
    bool neu = false;
    {
        const std::lock_guard<PriMx> l(fernMx_);
        fern_[k == Kanal::A0 ? 0 : 1] = wert;
        neu = !fernOffen_.exchange(true, std::memory_order_acq_rel);
    }
    // The first write of a batch wakes the loop, so it knows when to show
    // them; the rest coalesce.
    if (neu && wecken)
        stossen();
}

void KanKer::fernAnwenden()
{
    if (!fernOffen_.load(std::memory_order_acquire))
        return;
    const std::lock_guard<PriMx> l(fernMx_);
    for (size_t i = 0; i < 2; ++i) {
        if (fern_[i] < 0)
            continue;
        const Kanal k = i == 0 ? Kanal::A0 : Kanal::A1;
        for (int16_t b = 0; b < 8; ++b)
            AnzFarSet(k, b, (fern_[i] >> b) & 1 ? FarBla : FarWei);
    }
    DatWerAnz();
    // Published before the pending bytes go, so a read never sees the gap.
    veroeffentlichen();
    fern_ = {-1, -1};
    fernOffen_.store(false, std::memory_order_release);
    fernAnzUs_ = MonUs();
}

uint8_t KanKer::wertLes(Kanal k) const
{
    const std::lock_guard<PriMx> l(fernMx_);
    if (k == Kanal::A0 && fern_[0] >= 0)
        return static_cast<uint8_t>(fern_[0]);
    if (k == Kanal::A1 && fern_[1] >= 0)
        return static_cast<uint8_t>(fern_[1]);
    return static_cast<uint8_t>(werte_.load(std::memory_order_acquire) >> (8 * idx(k)));
}

void KanKer::veroeffentlichen()
{
    const uint32_t w = uint32_t(wert(Kanal::E0)) | uint32_t(wert(Kanal::E1)) << 8 | uint32_t(wert(Kanal::A0)) << 16
                       | uint32_t(wert(Kanal::A1)) << 24;
    werte_.store(w, std::memory_order_release);
}

size_t KanKer::takte(Seite s, qint64 nachUs) const
{
    const std::lock_guard<PriMx> l(ratMx_);
    const auto& z = zeiten_[size_t(s)];
    // In order of time: a search, not a walk over a second of cycles.
    return static_cast<size_t>(z.end() - std::upper_bound(z.begin(), z.end(), nachUs));
}

void KanKer::melden(KanMel m)
{
    bool leer = false;
    {
        const std::lock_guard<PriMx> l(melMx_);
        leer = mel_.empty();
        mel_.push_back(std::move(m));
    }
    if (!leer)
        return;
    // At most once a frame: a change right after a take waits for the
    // frame's end (the loop's time-out), and all that comes meanwhile goes
    // with it.
    const qint64 dann = abgeholtUs_.load(std::memory_order_relaxed) + BildUs;
    if (MonUs() >= dann) {
        modWecUs_ = 0;
        if (wecken_)
            wecken_();
    } else if (modWecUs_ == 0) {
        modWecUs_ = dann;
    }
}

std::vector<KanMel> KanKer::abholen()
{
    std::vector<KanMel> v;
    abgeholtUs_.store(MonUs(), std::memory_order_relaxed);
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

void KanKer::EinWerAnz(int e0, int e1)
{
    const bool neu0 = texWer_[0] != e0;
    const bool neu1 = texWer_[1] != e1;
    if (neu0)
        DezAnzSet(Kanal::E0, DezTex(e0));
    if (neu1)
        DezAnzSet(Kanal::E1, DezTex(e1));
    if (neu0)
        HexAnzSet(Kanal::E0, HexTex(e0));
    if (neu1)
        HexAnzSet(Kanal::E1, HexTex(e1));
    texWer_ = {e0, e1};
}

void KanKer::DezAnzSet(Kanal k, const QString& text)
{
    if (idx(k) < 2)
        texWer_[idx(k)] = -1;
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
    if (idx(k) < 2)
        texWer_[idx(k)] = -1;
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
    if (!zykAbo_.load(std::memory_order_relaxed))
        return;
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
    ker_->beenden();
    thr_.join();
}

void KanThr::lauf(ModBus& bus, std::function<void()> wecken)
{
    pthread_setname_np(pthread_self(), "yrn-zyklus");
    // The loop's time-outs are the ticks: no slack added to them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    KanKer ker(bus, std::move(wecken));
    {
        const std::lock_guard<std::mutex> l(mx_);
        qthr_ = QThread::currentThread();
        ker_ = &ker;
        tid_ = gettid();
    }
    cv_.notify_all();
    ker.laufen();
}
