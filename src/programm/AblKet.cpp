// SPDX-License-Identifier: GPL-3.0-or-later
#include "programm/AblKet.h"

#include <QLocale>

#include <algorithm>

// Runs a step chain in which several steps can be active at once. starten enters the first step,
// auswerten makes one scan (interlock, ways out, leaving, entering), and betreten carries out what
// a step does on entry. Latched outputs, flags, counters and timer starts are stored state,
// whereas N, D and L outputs are worked out from the active steps and the time whenever werte is
// asked. Instants are in microseconds, durations in conditions and actions in milliseconds.
// naechsteUs tells when time alone may next change something.
AblKet::AblKet(const AblPro& p)
    : p_(p), akt_(p.schritte.size(), 0), ein_(p.schritte.size(), 0), mer_(p.vars.size(), 0), merPul_(p.vars.size(), 0),
      zae_(p.vars.size(), 0), zgb_(p.vars.size(), -1)
{
    // Collects the outputs that are on only for a time. They belong to the mask from the start,
    // while S and R outputs join it when their step is entered.
    for (const AblSch& s : p.schritte)
        for (const AblAkt& a : s.akt)
            if (!a.aufVar && a.qua != AblQua::S && a.qua != AblQua::R)
                aktMas_ |= uint16_t(1u << a.ziel);
}

// Taking the present inputs as the previous ones keeps an input that is already on from counting
// as a rising edge. Only neu_ is cleared, so a run from zero needs a newly built object.
void AblKet::starten(qint64 us, uint8_t e0, uint8_t e1)
{
    eVor_[0] = e0;
    eVor_[1] = e1;
    neu_.clear();
    if (!p_.schritte.empty())
        betreten(0, us);
}

void AblKet::betreten(int idx, qint64 us)
{
    const AblSch& s = p_.schritte[size_t(idx)];
    akt_[size_t(idx)] = 1;
    ein_[size_t(idx)] = us;
    neu_.push_back(idx);
    // Bits outside the step's mask keep their state: gesp_ 0x0F with maske 0x03 and werte 0x01
    // gives 0x0D. The actions follow, so an S or R on the same output overrides this.
    gesp_ = uint16_t((gesp_ & ~s.aus.maske) | (s.aus.werte & s.aus.maske));
    gespMas_ |= s.aus.maske;
    for (const AblAkt& a : s.akt) {
        if (!a.aufVar) {
            const auto bit = uint16_t(1u << a.ziel);
            if (a.qua == AblQua::S || a.qua == AblQua::R) {
                gesp_ = a.qua == AblQua::S ? uint16_t(gesp_ | bit) : uint16_t(gesp_ & ~bit);
                gespMas_ |= bit;
            } else if (a.qua == AblQua::P) {
                // Kept in a list of its own because the pulse runs to its end even if the step is
                // left earlier.
                puls_.emplace_back(a.ziel, us + AblPulsMs * 1000);
            }
            continue;
        }
        const auto v = size_t(a.ziel);
        switch (p_.vars[v].art) {
        case AblVarArt::Merker:
            if (a.qua == AblQua::S)
                mer_[v] = 1;
            else if (a.qua == AblQua::R)
                mer_[v] = 0;
            else if (a.qua == AblQua::P)
                merPul_[v] = 1;
            break;
        case AblVarArt::Zaehler:
            zae_[v] = a.nullen ? 0 : std::min<qint64>(zae_[v] + 1, 1000000000);
            break;
        case AblVarArt::Zeitgeber:
            // Any qualifier other than R starts the timer, and starts it anew if it is already
            // running.
            zgb_[v] = a.qua == AblQua::R ? -1 : us;
            break;
        }
    }
}

// Whole milliseconds, rounded down: 1999 µs count as 1. A stopped timer keeps -1, and an instant
// before the start gives 0.
std::vector<qint64> AblKet::zeitMs(qint64 us) const
{
    std::vector<qint64> z(zgb_.size(), -1);
    for (size_t v = 0; v < zgb_.size(); ++v)
        if (zgb_[v] >= 0)
            z[v] = std::max<qint64>(0, us - zgb_[v]) / 1000;
    return z;
}

// The result points to zeit and to zae_, so both must outlive it. merker stays null and is set by
// the caller; e equals eVor until the caller puts in new inputs.
AblForUmg AblKet::umg(int idx, qint64 us, const std::vector<qint64>& zeit) const
{
    AblForUmg u;
    u.e[0] = eVor_[0];
    u.e[1] = eVor_[1];
    u.eVor[0] = eVor_[0];
    u.eVor[1] = eVor_[1];
    // An edge: between the inputs of the last scan (at the latest the one
    // that entered the step) and these.
    u.flanken = true;
    u.schrittMs = idx >= 0 ? std::max<qint64>(0, us - ein_[size_t(idx)]) / 1000 : 0;
    u.zaehler = &zae_;
    u.zeitMs = &zeit;
    return u;
}

bool AblKet::auswerten(qint64 us, uint8_t e0, uint8_t e1, bool einzel)
{
    neu_.clear();
    const std::vector<qint64> zeit = zeitMs(us);
    // Flags as the conditions see them: stored, a pulse, or set by N of an active step.
    std::vector<uint8_t> mer = mer_;
    for (size_t v = 0; v < mer.size(); ++v)
        mer[v] = mer[v] || merPul_[v];
    for (size_t i = 0; i < akt_.size(); ++i)
        if (akt_[i])
            for (const AblAkt& a : p_.schritte[i].akt)
                if (a.aufVar && a.qua == AblQua::N && p_.vars[size_t(a.ziel)].art == AblVarArt::Merker)
                    mer[size_t(a.ziel)] = 1;
    AblForUmg u = umg(-1, us, zeit);
    u.e[0] = e0;
    u.e[1] = e1;
    u.merker = &mer;
    // Comes before the ways out, so no step is entered in a scan in which the interlock holds. The
    // step time it sees is 0, as it belongs to no step.
    if (p_.notaus && AblForWer(*p_.notaus, u)) {
        notaus_ = true;
        std::fill(akt_.begin(), akt_.end(), 0);
        return true;
    }
    // Which ways out hold, with the steps as they were at the start of the scan.
    std::vector<uint8_t> weg(akt_.size(), 0);  // a source already taken this scan
    std::vector<int> ziele;
    bool geaendert = false;
    const int n = int(akt_.size());
    for (int i = 0; i < n; ++i) {
        if (!akt_[size_t(i)] || weg[size_t(i)])
            continue;
        // In single-step mode the step time lies just above AblDauMax, so "T >= 2 s" holds without
        // waiting.
        u.schrittMs = einzel ? AblDauMax + 1 : std::max<qint64>(0, us - ein_[size_t(i)]) / 1000;
        for (const AblTra& t : p_.schritte[size_t(i)].tra) {
            bool bereit = true;
            // Step numbers in mit count from 1. Each joined step must be active and not yet used
            // up by another way out in this scan; the range is tested before the index is used.
            for (int m : t.mit)
                bereit = bereit && m >= 1 && m <= n && akt_[size_t(m - 1)] && !weg[size_t(m - 1)];
            if (!bereit || !AblForWer(t.bed, u))
                continue;
            weg[size_t(i)] = 1;
            for (int m : t.mit)
                weg[size_t(m - 1)] = 1;
            switch (t.art) {
            case AblTraArt::Weiter:
                // After the last step nothing is entered; the step is just left.
                if (i + 1 < n)
                    ziele.push_back(i + 1);
                break;
            case AblTraArt::Sprung:
            case AblTraArt::Parallel:
                for (int z : t.ziele)
                    ziele.push_back(z - 1);
                break;
            case AblTraArt::Ende:
                break;
            }
            geaendert = true;
            // The first way out that holds wins, so their order in the step is their priority.
            break;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (weg[size_t(i)])
            akt_[size_t(i)] = 0;
    }
    // Pulses of flags last one scan.
    std::fill(merPul_.begin(), merPul_.end(), 0);
    // Entering comes after leaving, or a step that jumps to itself would be switched off again. It
    // also follows the clearing of the flag pulses, so a pulse set here is seen by the next scan.
    for (int z : ziele)
        if (z >= 0 && z < n)
            betreten(z, us);
    eVor_[0] = e0;
    eVor_[1] = e1;
    return geaendert;
}

// Here us is a span, not an instant. Steps, running timers and output pulses move together, so
// elapsed times stay as they were: a step entered at 1000000 and moved by 500000 has the same age
// 500000 later.
void AblKet::verschieben(qint64 us)
{
    for (size_t i = 0; i < ein_.size(); ++i)
        ein_[i] += us;
    for (qint64& z : zgb_)
        if (z >= 0)
            z += us;
    for (auto& pu : puls_)
        pu.second += us;
}

// Resets the entry time of the steps entered last; timers and pulses keep theirs.
void AblKet::ankern(qint64 us)
{
    for (int i : neu_)
        ein_[size_t(i)] = us;
}

uint16_t AblKet::maske() const { return uint16_t(gespMas_ | aktMas_); }

// D switches on and L off at exactly zeitMs * 1000 µs after entry, for 2 s at 2000000. These
// outputs are joined to the latched ones by OR, so they cannot switch a latched output off.
uint16_t AblKet::werte(qint64 us) const
{
    uint16_t mom = 0;
    for (size_t i = 0; i < akt_.size(); ++i) {
        if (!akt_[i])
            continue;
        const qint64 seit = us - ein_[i];
        for (const AblAkt& a : p_.schritte[i].akt) {
            if (a.aufVar)
                continue;
            const auto bit = uint16_t(1u << a.ziel);
            if (a.qua == AblQua::N || (a.qua == AblQua::D && seit >= a.zeitMs * 1000)
                || (a.qua == AblQua::L && seit < a.zeitMs * 1000))
                mom |= bit;
        }
    }
    for (const auto& [bit, ende] : puls_)
        if (us < ende)
            mom |= uint16_t(1u << bit);
    return uint16_t(((gesp_ & gespMas_) | mom) & maske());
}

// Gives the nearest instant later than us, or the largest qint64 if none is pending. Input changes
// cannot be foreseen here.
qint64 AblKet::naechsteUs(qint64 us) const
{
    qint64 w = std::numeric_limits<qint64>::max();
    auto nimm = [&](qint64 t) {
        if (t > us)
            w = std::min(w, t);
    };
    for (size_t i = 0; i < akt_.size(); ++i) {
        if (!akt_[i])
            continue;
        for (const AblAkt& a : p_.schritte[i].akt)
            if (!a.aufVar && (a.qua == AblQua::D || a.qua == AblQua::L))
                nimm(ein_[i] + a.zeitMs * 1000);
        for (const AblTra& t : p_.schritte[i].tra)
            for (const AblTer& x : t.bed.rpn) {
                // The first millisecond at which the comparison can change.
                const qint64 ms = x.wert + (x.vgl == AblVgl::Gt || x.vgl == AblVgl::Le ? 1 : 0);
                if (x.art == AblTok::SchZeit)
                    nimm(ein_[i] + ms * 1000);
                else if (x.art == AblTok::Zeitgeber && zgb_[size_t(x.var)] >= 0)
                    nimm(zgb_[size_t(x.var)] + ms * 1000);
            }
    }
    for (const auto& pu : puls_)
        nimm(pu.second);
    if (p_.notaus)
        for (const AblTer& x : p_.notaus->rpn)
            if (x.art == AblTok::Zeitgeber && zgb_[size_t(x.var)] >= 0)
                nimm(zgb_[size_t(x.var)] + (x.wert + 1) * 1000);
    return w;
}

// The lowest index among the active steps, -1 when none is active, as after the interlock.
int AblKet::erster() const
{
    for (size_t i = 0; i < akt_.size(); ++i)
        if (akt_[i])
            return int(i);
    return -1;
}

// Tests the condition alone, not whether the step or those in mit are active. The inputs are those
// of the last scan on both sides, so an edge is false here.
bool AblKet::gilt(int idx, int t, qint64 us) const
{
    if (idx < 0 || size_t(idx) >= akt_.size() || t < 0 || size_t(t) >= p_.schritte[size_t(idx)].tra.size())
        return false;
    const std::vector<qint64> zeit = zeitMs(us);
    AblForUmg u = umg(idx, us, zeit);
    u.merker = &mer_;
    return AblForWer(p_.schritte[size_t(idx)].tra[size_t(t)].bed, u);
}

// Lists the variables in the order of the program, with a German decimal comma for timers: 1500 ms
// reads "Pause=1,5 s".
QString AblKet::variablenTex(qint64 us) const
{
    QStringList t;
    const std::vector<qint64> zeit = zeitMs(us);
    for (size_t v = 0; v < p_.vars.size(); ++v) {
        const AblVar& x = p_.vars[v];
        switch (x.art) {
        case AblVarArt::Merker:
            t << QStringLiteral("%1=%2").arg(x.name).arg(mer_[v] ? 1 : 0);
            break;
        case AblVarArt::Zaehler:
            t << QStringLiteral("%1=%2").arg(x.name).arg(zae_[v]);
            break;
        case AblVarArt::Zeitgeber:
            t << (zeit[v] < 0 ? QStringLiteral("%1 steht").arg(x.name)
                              : QStringLiteral("%1=%2 s").arg(
                                  x.name, QLocale(QLocale::German).toString(double(zeit[v]) / 1000, 'f', 1)));
            break;
        }
    }
    return t.join(QStringLiteral(", "));
}
