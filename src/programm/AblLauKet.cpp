// SPDX-License-Identifier: GPL-3.0-or-later
// The runner for step chains (version 2 programs): a scan of the chain on
// every input cycle and at every time a step time, timer, delay, limit or
// pulse runs out; the outputs the actions make go to the module when they
// change, and the steps that became active count their time from the
// output cycle that carried them.
#include "modell/KanMod.h"
#include "programm/AblKet.h"
#include "programm/AblLau.h"
#include "programm/AblUhr.h"

#include <algorithm>
#include <limits>

void AblLau::ketStarten()
{
    ket_ = std::make_unique<AblKet>(pro_);
    const qint64 jetzt = uhr_.jetztUs();
    if (!mod_.belegt() && !mod_.umgeleitet() && !mod_.ein().laeuft())
        mod_.einFernLes();
    ket_->starten(jetzt, mod_.wert(Kanal::E0), mod_.wert(Kanal::E1));
    probeUs_ = jetzt + 1000;
    zusSet(AblZus::Laeuft);
    if (!ketAusgeben(jetzt))
        return;
    ketHalten();
    ketPlanen();
}

bool AblLau::ketAusgeben(qint64 planUs)
{
    const qint64 jetzt = uhr_.jetztUs();
    const uint16_t m = ket_->maske();
    const uint16_t w = ket_->werte(jetzt);
    const auto a0 = uint8_t((mod_.wert(Kanal::A0) & ~m) | (w & m));
    const auto a1 = uint8_t((mod_.wert(Kanal::A1) & ~(m >> 8)) | ((w >> 8) & (m >> 8)));
    // Only the bytes that change are written; a step whose bytes are as
    // they were counts from now.
    uint16_t aendern = 0;
    if (a0 != mod_.wert(Kanal::A0))
        aendern |= 0x00FF;
    if (a1 != mod_.wert(Kanal::A1))
        aendern |= 0xFF00;
    stempelUs_ = -1;
    if (aendern && !ausgeben(a0, a1, aendern)) {
        fehlerSet(QStringLiteral("Die Ausgänge sind belegt (Verdrahtungstest); das Programm wurde abgebrochen."));
        return false;
    }
    if (ket_->neu().empty())
        return true;
    const qint64 anker = stempelUs_ >= 0 && uhr_.modellZeit() ? stempelUs_ : jetzt;
    ket_->ankern(anker);
    const qint64 spaet = std::max<qint64>(0, anker - planUs);
    verspUs_ = spaet;
    verspMaxUs_ = std::max(verspMaxUs_, spaet);
    if (spaet > VerspGrenzeUs)
        ++verspAnz_;
    for (int i : ket_->neu())
        emit schrittBegonnen(i + 1, anker);
    return true;
}

void AblLau::ketHalten()
{
    for (int i : ket_->neu())
        if (halt(i + 1)) {
            pauseUs_ = uhr_.jetztUs();
            uhr_.ruhen();
            zusSet(AblZus::Pausiert);
            return;
        }
}

void AblLau::ketScan(qint64 us, uint8_t e0, uint8_t e1, bool einzel)
{
    if (!ket_)
        return;
    gescannt_ = true;
    const bool geaendert = ket_->auswerten(us, e0, e1, einzel);
    if (ket_->notaus()) {
        fehlerSet(QStringLiteral("Not-Aus (%1); der sichere Zustand ist ausgegeben.").arg(pro_.notaus->text));
        return;
    }
    if (!ketAusgeben(us))
        return;
    if (ket_->fertig()) {
        sicher();
        uhr_.ruhen();
        zusSet(AblZus::Beendet);
        emit schrittBegonnen(0, uhr_.jetztUs());
        return;
    }
    if (zus_ == AblZus::Laeuft)
        ketHalten();
    if (zus_ == AblZus::Laeuft)
        ketPlanen();
    // Steps just entered may already be done (a join's "immer"): the next
    // scan comes at once, not with the next input cycle. A chain that
    // only ever does that still leaves the event loop its turn.
    if (geaendert && zus_ == AblZus::Laeuft && !einzel)
        uhr_.weckenUm(uhr_.jetztUs());
}

void AblLau::ketWecken()
{
    if (zus_ != AblZus::Laeuft || !ket_)
        return;
    const qint64 jetzt = uhr_.jetztUs();
    if (!mod_.ein().laeuft() && jetzt >= probeUs_) {
        probeUs_ = std::max(probeUs_ + 1000, jetzt + 1);
        if (!mod_.belegt() && !mod_.umgeleitet()) {
            gescannt_ = false;
            mod_.einFernLes();  // its cycle report scans the chain and plans
            if (!gescannt_ && zus_ == AblZus::Laeuft)
                ketPlanen();
            return;
        }
    }
    ketScan(jetzt, mod_.wert(Kanal::E0), mod_.wert(Kanal::E1));
}

void AblLau::ketPlanen()
{
    if (zus_ != AblZus::Laeuft || !ket_) {
        uhr_.ruhen();
        return;
    }
    qint64 w = ket_->naechsteUs(uhr_.jetztUs());
    if (!mod_.ein().laeuft())
        w = std::min(w, probeUs_);
    if (w == std::numeric_limits<qint64>::max())
        uhr_.ruhen();
    else
        uhr_.weckenUm(w);
}

QString AblLau::variablenTex() const
{
    if (!ket_ || !aktiv())
        return {};
    return ket_->variablenTex(zus_ == AblZus::Pausiert ? pauseUs_ : uhr_.jetztUs());
}

bool AblLau::schrittAktiv(int nr) const
{
    if (pro_.version != 2)
        return (aktiv() || zus_ == AblZus::Fehler) && nr == idx_ + 1;
    return ket_ && aktiv() && nr >= 1 && size_t(nr) <= pro_.schritte.size() && ket_->aktiv(nr - 1);
}

bool AblLau::uebGilt(int nr, int t) const
{
    if (!ket_ && aktiv() && phase_ == Phase::Uebergang && nr == idx_ + 1) {
        // Version 1: way 0 is the transition, way 1 its timeout.
        const AblUeb& u = akt().ueb;
        const qint64 ms = schrittUs() / 1000;
        if (t == 1)
            return u.mitMax && ms >= u.max.ms;
        if (u.art == AblUebArt::Zeit)
            return ms >= u.zeit.ms;
        return u.bed.gilt(mod_.wert(Kanal::E0), mod_.wert(Kanal::E1), e0Vor_, e1Vor_);
    }
    if (!ket_ || !aktiv())
        return false;
    return ket_->gilt(nr - 1, t, zus_ == AblZus::Pausiert ? pauseUs_ : uhr_.jetztUs());
}

int AblLau::schritt() const
{
    if (ket_ && aktiv())
        return ket_->erster() + 1;
    return aktiv() || zus_ == AblZus::Fehler ? idx_ + 1 : 0;
}

AblNamBit AblLau::namen() const
{
    return [this](const QString& n) -> std::optional<int> {
        for (int k = 0; k < 4; ++k)
            for (int16_t b = 0; b < 8; ++b) {
                const QString name = mod_.name(Kanal(k), b).trimmed().replace(u' ', u'_');
                if (!name.isEmpty() && name == n)
                    return k * 8 + b;
            }
        return std::nullopt;
    };
}

qint64 AblLau::schrittUsVon(int nr) const
{
    if (!ket_ || !aktiv())
        return nr == schritt() ? schrittUs() : 0;
    if (nr < 1 || size_t(nr) > pro_.schritte.size() || !ket_->aktiv(nr - 1))
        return 0;
    const qint64 bis = zus_ == AblZus::Pausiert ? pauseUs_ : uhr_.jetztUs();
    return std::max<qint64>(0, bis - ket_->eintrittUs(nr - 1));
}
