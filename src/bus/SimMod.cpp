// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/SimMod.h"

#include <algorithm>

namespace {
constexpr uint8_t BitStr = 1;  // strobe, active low
constexpr uint8_t BitLes = 2;  // read select, active low
constexpr uint8_t BitSch = 4;  // write select, active low
constexpr int16_t LeiInv = 11; // control bits inverted at the connector

bool aktiv(uint8_t dat, uint8_t bit) { return (dat & bit) == 0; }
bool gueltig(int kanal) { return kanal == 0 || kanal == 1; }

using Uhr = std::chrono::steady_clock;

void spinBis(Uhr::time_point bis)
{
    // Spinning, not sleeping: the processor is as busy as on a port access,
    // and no sleep is that short. No pause instruction in the loop: on some
    // processors it takes longer than a clock read and makes every access late.
    while (Uhr::now() < bis) {
    }
}

// The cost of one clock read (about 30 ns on a virtual machine, less on bare
// metal), measured once. Each wait ends that much early: the read at the
// start of an access belongs to the model, not to the port. An access then
// takes the set time plus about one clock read as the caller sees it, never
// less on average, so a rate measured against the port's limit is neither
// flattered nor spoilt by the model.
int64_t uhrNs()
{
    static const int64_t ns = [] {
        constexpr int n = 4000;
        for (int i = 0; i < 400; ++i)  // warm up the clock path
            (void)Uhr::now();
        const auto ab = Uhr::now();
        for (int i = 0; i < n; ++i)
            (void)Uhr::now();
        const auto je = (Uhr::now() - ab) / (n + 1);
        return std::clamp<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(je).count(), 0, 200);
    }();
    return ns;
}

Uhr::time_point zugEnde(int64_t ns)
{
    return Uhr::now() + std::chrono::nanoseconds(std::max<int64_t>(0, ns - uhrNs()));
}
}  // namespace

SimMod::SimMod(QObject* parent) : QObject(parent) {}

SimMod::SimMod(std::chrono::nanoseconds zugDau, QObject* parent) : QObject(parent)
{
    setZugDau(zugDau);
}

std::chrono::nanoseconds SimMod::zugDau() const
{
    return std::chrono::nanoseconds(zugDauNs_.load(std::memory_order_relaxed));
}

void SimMod::setZugDau(std::chrono::nanoseconds dauer)
{
    zugDauNs_.store(std::max<int64_t>(0, dauer.count()), std::memory_order_relaxed);
}


int16_t SimMod::LeiWer() const
{
    int16_t lei = static_cast<int16_t>((steReg_ ^ LeiInv) & 15);
    // The module pulls lines low only while a read of an input register is
    // strobed; everything else leaves them to the PC and the pull-ups.
    if (aktiv(datReg_, BitStr) && aktiv(datReg_, BitLes) && adresse_ >= 0 && adresse_ < 4)
        lei = static_cast<int16_t>(lei & EinHal(adresse_));
    return lei;
}

int16_t SimMod::EinHal(int16_t adr) const
{
    const int kanal = adr / 2;
    const uint8_t byte = eingang(kanal);
    return static_cast<int16_t>(adr % 2 ? byte >> 4 : byte & 15);
}

void SimMod::vbOut(int16_t port, int16_t wert)
{
    // Without a delay no clock is read: the model stays as cheap as it was.
    const int64_t ns = zugDauNs_.load(std::memory_order_relaxed);
    if (ns <= 0)
        return RegSch(port, wert);
    const auto bis = zugEnde(ns);
    RegSch(port, wert);
    spinBis(bis);
}

void SimMod::RegSch(int16_t port, int16_t wert)
{
    const auto neu = static_cast<uint8_t>(wert & 0xFF);
    if (port == PorSte) {
        steReg_ = neu;
        return;
    }
    if (port != PorDat)
        return;
    const uint8_t alt = datReg_;
    datReg_ = neu;
    const bool strAlt = aktiv(alt, BitStr), strNeu = aktiv(neu, BitStr);
    if (!strAlt && strNeu) {
        // Strobe edge: the address is what the PC drives at this moment.
        if (aktiv(neu, BitLes) || aktiv(neu, BitSch)) {
            const int16_t lei = static_cast<int16_t>((steReg_ ^ LeiInv) & 15);
            adresse_ = lei < 8 ? lei : -1;  // line 3 high addresses nothing
        } else {
            adresse_ = -1;
        }
    } else if (strAlt && !strNeu) {
        // Strobe release in a write: the lines carry the complement of the nibble.
        if (aktiv(neu, BitSch) && adresse_ >= 4 && adresse_ < 8)
            AusLat(adresse_, static_cast<int16_t>(~LeiWer() & 15));
    }
}

int16_t SimMod::vbInp(int16_t port)
{
    const int64_t ns = zugDauNs_.load(std::memory_order_relaxed);
    if (ns <= 0)
        return RegLes(port);
    const auto bis = zugEnde(ns);
    const int16_t wert = RegLes(port);
    spinBis(bis);
    return wert;
}

int16_t SimMod::RegLes(int16_t port) const
{
    if (port == PorSte)
        return static_cast<int16_t>((steReg_ & 0xF0) | ((LeiWer() ^ LeiInv) & 15));
    if (port == PorDat)
        return datReg_;
    if (port == PorDat + 1)
        return 0x7F;
    return 0xFF;
}

void SimMod::AusLat(int16_t adr, int16_t hal)
{
    const int kanal = (adr - 4) / 2;
    const bool oben = (adr % 2) != 0;
    const uint8_t alt = latch_[kanal].load(std::memory_order_relaxed);
    const auto neu = static_cast<uint8_t>(oben ? (alt & 0x0F) | (hal << 4) : (alt & 0xF0) | hal);
    if (neu == alt)
        return;
    const uint8_t vorher[2] = {eingang(0), eingang(1)};
    latch_[kanal].store(neu, std::memory_order_relaxed);
    emit ausgangGeaendert(kanal, neu);
    AnzMel();
    EinPru(vorher);
}

void SimMod::AnzMel()
{
    if (!anzOffen_.exchange(true, std::memory_order_acq_rel))
        emit anzeigeFaellig();
}

void SimMod::EinPru(const uint8_t (&vorher)[2])
{
    for (int k = 0; k < 2; ++k)
        if (eingang(k) != vorher[k])
        {
            emit eingangGeaendert(k, eingang(k));
            AnzMel();
        }
}

uint8_t SimMod::eingang(int kanal) const
{
    if (!gueltig(kanal))
        return 0;
    const bool rueck = rueck_.load(std::memory_order_relaxed);
    if (!rueck)
        return schalter_[kanal].load(std::memory_order_relaxed);
    const auto aus = static_cast<uint16_t>(latch_[0].load(std::memory_order_relaxed) |
                                           (latch_[1].load(std::memory_order_relaxed) << 8));
    uint16_t ein = aus;
    if (fehAkt_.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> sperre(fehMut_);
        ein = SimRueck(aus, fehler_);
    }
    return static_cast<uint8_t>(kanal == 0 ? ein & 0xFF : ein >> 8);
}

void SimMod::setEingang(int kanal, uint8_t wert)
{
    if (!gueltig(kanal))
        return;
    const uint8_t vorher[2] = {eingang(0), eingang(1)};
    schalter_[kanal].store(wert, std::memory_order_relaxed);
    EinPru(vorher);
}

uint8_t SimMod::ausgang(int kanal) const
{
    return gueltig(kanal) ? latch_[kanal].load(std::memory_order_relaxed) : 0;
}

bool SimMod::rueckkopplung() const
{
    return rueck_.load(std::memory_order_relaxed);
}

void SimMod::setRueckkopplung(bool an)
{
    if (an == rueck_.load(std::memory_order_relaxed))
        return;
    const uint8_t vorher[2] = {eingang(0), eingang(1)};
    rueck_.store(an, std::memory_order_relaxed);
    emit rueckkopplungGeaendert(an);
    EinPru(vorher);
}

std::vector<SimFeh> SimMod::fehler() const
{
    const std::lock_guard<std::mutex> sperre(fehMut_);
    return fehler_;
}

void SimMod::setFehler(const std::vector<SimFeh>& fehler)
{
    std::vector<SimFeh> neu;
    for (const SimFeh& f : fehler)
        if (SimFehGue(f))
            neu.push_back(f);
    const uint8_t vorher[2] = {eingang(0), eingang(1)};
    {
        const std::lock_guard<std::mutex> sperre(fehMut_);
        if (neu == fehler_)
            return;
        fehler_ = std::move(neu);
        fehAkt_.store(!fehler_.empty(), std::memory_order_release);
    }
    emit fehlerGeaendert();
    EinPru(vorher);
}
