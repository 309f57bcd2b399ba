// SPDX-License-Identifier: GPL-3.0-or-later
#include "programm/AblLau.h"

#include "modell/KanMod.h"
#include "programm/AblUhr.h"

#include "programm/AblKet.h"

#include <algorithm>
#include <limits>
#include <utility>

QString AblZusTex(AblZus z)
{
    switch (z) {
    case AblZus::Gestoppt: return QStringLiteral("gestoppt");
    case AblZus::Laeuft: return QStringLiteral("läuft");
    case AblZus::Pausiert: return QStringLiteral("angehalten");
    case AblZus::Wartet: return QStringLiteral("wartet auf die Bedingung");
    case AblZus::Beendet: return QStringLiteral("beendet");
    case AblZus::Fehler: return QStringLiteral("Fehler");
    }
    return {};
}

AblLau::AblLau(KanMod& mod, AblUhr& uhr, QObject* parent) : QObject(parent), mod_(mod), uhr_(uhr)
{
    uhr_.weckerSet([this] { wecken(); });
    connect(&mod_, &KanMod::zykGelaufen, this,
            [this](Seite s, uint8_t e0, uint8_t e1, uint8_t a0, uint8_t a1, qint64 t) { einZyklus(s, e0, e1, a0, a1, t); });
    // Polling ends while the input side runs and takes over when it stops.
    connect(&mod_.ein(), &BetSei::zustandGeaendert, this, [this] {
        if (zus_ == AblZus::Wartet)
            planen();
    });
}

AblLau::~AblLau()
{
    uhr_.weckerSet({});
    uhr_.ruhen();
    // An abort: the outputs do not stay as a step left them.
    if (aktiv())
        sicher();
}

void AblLau::programmSet(const AblPro& p)
{
    if (aktiv())
        anhalten();
    ket_.reset();  // it refers to the program
    pro_ = p;
    halt_.clear();
    idx_ = 0;
    fehler_.clear();
    zusSet(AblZus::Gestoppt);
}

qint64 AblLau::schrittUs() const
{
    if (ket_ && aktiv()) {
        const int i = ket_->erster();
        const qint64 bis = zus_ == AblZus::Pausiert ? pauseUs_ : uhr_.jetztUs();
        return i < 0 ? 0 : std::max<qint64>(0, bis - ket_->eintrittUs(i));
    }
    if (!aktiv() || phase_ != Phase::Uebergang)
        return 0;
    const qint64 bis = zus_ == AblZus::Pausiert ? pauseUs_ : uhr_.jetztUs();
    return std::max<qint64>(0, bis - anfUs_);
}

void AblLau::zusSet(AblZus z)
{
    if (zus_ == z)
        return;
    zus_ = z;
    emit zustandGeaendert(z);
}

bool AblLau::pruefen(QString* grund) const
{
    QString g;
    if (pro_.schritte.empty())
        g = QStringLiteral("Das Programm hat keinen Schritt.");
    else if (const QStringList f = AblProPru(pro_); !f.isEmpty())
        g = f.first();
    else if (mod_.belegt())
        g = QStringLiteral("Der Verdrahtungstest hat die Ausgänge; das Programm startet erst nach ihm.");
    if (grund)
        *grund = g;
    return g.isEmpty();
}

bool AblLau::starten(QString* grund)
{
    if (zus_ == AblZus::Pausiert) {
        fortsetzen();
        return true;
    }
    if (aktiv())
        return true;
    if (!pruefen(grund))
        return false;
    fehler_.clear();
    neuLauf();
    if (pro_.version == 2) {
        ketStarten();
        return true;
    }
    zusSet(AblZus::Laeuft);
    ankommen(0, uhr_.jetztUs(), false);
    return true;
}

void AblLau::anhalten()
{
    if (!aktiv())
        return;
    sicher();
    uhr_.ruhen();
    zusSet(AblZus::Gestoppt);
    emit schrittBegonnen(0, uhr_.jetztUs());
}

void AblLau::pausieren()
{
    if (zus_ != AblZus::Laeuft && zus_ != AblZus::Wartet)
        return;
    pauseUs_ = uhr_.jetztUs();
    uhr_.ruhen();
    zusSet(AblZus::Pausiert);
}

void AblLau::fortsetzen()
{
    if (zus_ != AblZus::Pausiert)
        return;
    const qint64 jetzt = uhr_.jetztUs();
    if (ket_) {
        ket_->verschieben(jetzt - pauseUs_);
        probeUs_ = jetzt + 1000;
        zusSet(AblZus::Laeuft);
        ketPlanen();
        return;
    }
    if (phase_ == Phase::VorAktion) {
        zusSet(AblZus::Laeuft);
        aktion(jetzt);
        return;
    }
    // The time of the transition goes on where it stopped; an edge counts
    // from the inputs as they are now.
    const qint64 ruhe = jetzt - pauseUs_;
    anfUs_ += ruhe;
    faelligUs_ += ruhe;
    probeUs_ = jetzt + 1000;
    ersteProbe_ = true;
    e0Vor_ = mod_.wert(Kanal::E0);
    e1Vor_ = mod_.wert(Kanal::E1);
    zusSet(akt().ueb.art == AblUebArt::Zeit ? AblZus::Laeuft : AblZus::Wartet);
    planen();
}

void AblLau::pauseWechseln()
{
    if (zus_ == AblZus::Pausiert)
        fortsetzen();
    else
        pausieren();
}

bool AblLau::einzel(QString* grund)
{
    const qint64 jetzt = uhr_.jetztUs();
    if (zus_ == AblZus::Laeuft || zus_ == AblZus::Wartet) {
        pausieren();
        return true;
    }
    if (zus_ == AblZus::Pausiert && ket_) {
        // One scan of the chain, its step times counting as run out.
        if (!mod_.belegt() && !mod_.umgeleitet() && !mod_.ein().laeuft())
            mod_.einFernLes();
        zusSet(AblZus::Laeuft);
        ketScan(pauseUs_, mod_.wert(Kanal::E0), mod_.wert(Kanal::E1), true);
        pausieren();
        return true;
    }
    if (zus_ == AblZus::Pausiert) {
        if (phase_ == Phase::VorAktion) {
            aktion(jetzt);
        } else if (!einzelWeiter(jetzt)) {
            return true;  // the condition holds back: the step stays
        }
    } else {
        if (!pruefen(grund))
            return false;
        fehler_.clear();
        neuLauf();
        if (pro_.version == 2) {
            ketStarten();
        } else {
            zusSet(AblZus::Laeuft);
            ankommen(0, jetzt, false);
        }
    }
    pausieren();
    return true;
}

void AblLau::neuLauf()
{
    ket_.reset();
    verspUs_ = verspMaxUs_ = 0;
    verspAnz_ = 0;
    rest_.assign(pro_.schritte.size(), -1);
    schleifen_.clear();
    for (size_t i = 0; i < pro_.schritte.size(); ++i)
        if (pro_.schritte[i].fol.art == AblFolArt::Schleife)
            schleifen_.push_back({pro_.schritte[i].fol.ziel - 1, int(i)});
    hinweis_.clear();
}

bool AblLau::einzelWeiter(qint64 jetzt)
{
    // The path the transition would take now: a time counts as run out, a
    // condition is read afresh, and where it does not hold the timeout path
    // is taken; without one the step waits on.
    const AblUeb& u = akt().ueb;
    if (u.art == AblUebArt::Zeit) {
        weiter(false, jetzt, false);
        return true;
    }
    if (!mod_.belegt() && !mod_.umgeleitet() && !mod_.ein().laeuft())
        mod_.einFernLes();
    if (u.bed.gilt(mod_.wert(Kanal::E0), mod_.wert(Kanal::E1), e0Vor_, e1Vor_)) {
        weiter(false, jetzt, false);
        return true;
    }
    if (u.mitMax) {
        weiter(true, jetzt, false);
        return true;
    }
    hinweis_ = QStringLiteral("Die Bedingung gilt nicht; der Schritt wartet weiter.");
    emit zustandGeaendert(zus_);
    return false;
}

void AblLau::haltSet(int nr, bool an)
{
    if (an)
        halt_.insert(nr);
    else
        halt_.erase(nr);
}

bool AblLau::ankommen(int idx, qint64 zeitUs, bool halten)
{
    idx_ = idx;
    phase_ = Phase::VorAktion;
    if (halten && halt(idx + 1)) {
        pauseUs_ = zeitUs;
        anfUs_ = zeitUs;
        uhr_.ruhen();
        zusSet(AblZus::Pausiert);
        emit schrittBegonnen(idx + 1, zeitUs);
        return false;
    }
    return aktion(zeitUs);
}

bool AblLau::aktion(qint64 planUs)
{
    const AblAus& a = akt().aus;
    planUs_ = planUs;
    if (!ausgeben(a.anwenden(0, mod_.wert(Kanal::A0)), a.anwenden(1, mod_.wert(Kanal::A1)), a.maske)) {
        fehlerSet(QStringLiteral("Schritt %1: Die Ausgänge sind belegt (Verdrahtungstest); das Programm "
                                 "wurde abgebrochen.")
                      .arg(idx_ + 1));
        return false;
    }
    phase_ = Phase::Uebergang;
    anker(stempelUs_ >= 0 && uhr_.modellZeit() ? stempelUs_ : uhr_.jetztUs());
    return true;
}

bool AblLau::ausgeben(uint8_t a0, uint8_t a1, uint16_t maske)
{
    // The step's time counts from the output cycle that carried its bytes:
    // its own, also while the output side runs automatically (its next
    // tick would come up to an interval later, and its report up to a
    // screen frame later still).
    sollA0_ = a0;
    sollA1_ = a1;
    stempelUs_ = -1;
    inAktion_ = true;
    bool geschrieben = false;
    for (int k = 0; k < 2; ++k) {
        if (uint8_t(maske >> (8 * k)) == 0)
            continue;
        if (!mod_.ausFernSet(k == 0 ? Kanal::A0 : Kanal::A1, k == 0 ? a0 : a1)) {
            inAktion_ = false;
            return false;
        }
        geschrieben = true;
    }
    if (geschrieben && mod_.aus().laeuft() && !mod_.umgeleitet())
        mod_.ausZyk();
    inAktion_ = false;
    return true;
}

void AblLau::marke(qint64 zeitUs)
{
    // Late, never shorter: the step runs its full time from here, and the
    // delay is reported instead of being made up by later steps.
    const qint64 spaet = std::max<qint64>(0, zeitUs - planUs_);
    verspUs_ = spaet;
    verspMaxUs_ = std::max(verspMaxUs_, spaet);
    if (spaet > VerspGrenzeUs)
        ++verspAnz_;
    emit schrittBegonnen(idx_ + 1, zeitUs);
}

void AblLau::anker(qint64 zeitUs)
{
    marke(zeitUs);
    uebergangBeginnen(zeitUs);
}

void AblLau::uebergangBeginnen(qint64 zeitUs)
{
    const AblUeb& u = akt().ueb;
    anfUs_ = zeitUs;
    e0Vor_ = mod_.wert(Kanal::E0);
    e1Vor_ = mod_.wert(Kanal::E1);
    if (u.art == AblUebArt::Zeit) {
        mitFrist_ = true;
        faelligUs_ = zeitUs + u.zeit.ms * 1000;
        zusSet(AblZus::Laeuft);
    } else {
        mitFrist_ = u.mitMax;
        faelligUs_ = zeitUs + u.max.ms * 1000;
        probeUs_ = uhr_.jetztUs() + 1000;
        ersteProbe_ = true;
        zusSet(AblZus::Wartet);
    }
    planen();
}

void AblLau::weiter(bool zeitAus, qint64 zeitUs, bool halten)
{
    const AblSch& s = akt();
    const int n = int(pro_.schritte.size());
    int ziel = -1;  // -1: the end
    if (zeitAus) {
        ziel = s.ueb.sonst - 1;
    } else {
        switch (s.fol.art) {
        case AblFolArt::Weiter: ziel = idx_ + 1 < n ? idx_ + 1 : -1; break;
        case AblFolArt::Sprung: ziel = s.fol.ziel - 1; break;
        case AblFolArt::Schleife: {
            int& rest = rest_[size_t(idx_)];
            if (rest < 0)
                rest = s.fol.anz - 1;
            if (rest > 0) {
                --rest;
                ziel = s.fol.ziel - 1;
            } else {
                rest = -1;  // the next time round counts afresh
                ziel = idx_ + 1 < n ? idx_ + 1 : -1;
            }
            break;
        }
        case AblFolArt::Ende: break;
        }
    }
    // A loop entered from outside its block counts afresh (a jump may have
    // left it half done).
    for (const auto& [von, bis] : schleifen_)
        if (ziel >= von && ziel <= bis && !(idx_ >= von && idx_ <= bis))
            rest_[size_t(bis)] = -1;
    hinweis_.clear();
    if (ziel < 0 || ziel >= n) {
        sicher();
        uhr_.ruhen();
        zusSet(AblZus::Beendet);
        emit schrittBegonnen(0, zeitUs);
        return;
    }
    ankommen(ziel, zeitUs, halten);
}

void AblLau::wecken()
{
    if (ket_) {
        ketWecken();
        return;
    }
    const qint64 jetzt = uhr_.jetztUs();
    if (zus_ == AblZus::Laeuft && phase_ == Phase::Uebergang) {
        // The next step is planned for when this one was due; a late
        // wake-up makes it late, not this one shorter.
        if (jetzt >= faelligUs_)
            weiter(false, faelligUs_, true);
        else
            planen();
        return;
    }
    if (zus_ != AblZus::Wartet)
        return;
    const int idx = idx_;
    if (!mod_.ein().laeuft() && jetzt >= probeUs_) {
        probeUs_ += 1000;
        if (probeUs_ <= jetzt)
            probeUs_ = jetzt + 1000;  // held up: no backlog of samples
        if (!mod_.belegt() && !mod_.umgeleitet())
            mod_.einFernLes();  // its cycle report is the sample
        else
            probe(mod_.wert(Kanal::E0), mod_.wert(Kanal::E1), jetzt);
        if (zus_ != AblZus::Wartet || idx_ != idx)
            return;
    }
    if (mitFrist_ && jetzt >= faelligUs_) {
        weiter(true, faelligUs_, true);
        return;
    }
    planen();
}

void AblLau::einZyklus(Seite s, uint8_t e0, uint8_t e1, uint8_t a0, uint8_t a1, qint64 zeitUs)
{
    if (s == Seite::Aus) {
        // The last report of the step's own cycle; a running side's ticks
        // reported meanwhile may have begun before the write.
        if (inAktion_ && a0 == sollA0_ && a1 == sollA1_)
            stempelUs_ = zeitUs;
        return;
    }
    // A chain's times are tested against now: the cycle's stamp may lie
    // before the wake-up that asked for it.
    if (ket_ && zus_ == AblZus::Laeuft)
        ketScan(uhr_.jetztUs(), e0, e1);
    else if (zus_ == AblZus::Wartet)
        probe(e0, e1, uhr_.modellZeit() ? zeitUs : uhr_.jetztUs());
}

void AblLau::probe(uint8_t e0, uint8_t e1, qint64 zeitUs)
{
    // An edge needs two samples taken in this step: the values the model
    // held on arrival may be older than the step.
    const AblBedArt art = akt().ueb.bed.art;
    const bool flanke = art == AblBedArt::Steigt || art == AblBedArt::Faellt;
    const bool erste = std::exchange(ersteProbe_, false);
    if (!(flanke && erste) && akt().ueb.bed.gilt(e0, e1, e0Vor_, e1Vor_)) {
        weiter(false, zeitUs, true);
        return;
    }
    e0Vor_ = e0;
    e1Vor_ = e1;
}

void AblLau::planen()
{
    if (ket_) {
        ketPlanen();
        return;
    }
    if (zus_ == AblZus::Laeuft && phase_ == Phase::Uebergang) {
        uhr_.weckenUm(faelligUs_);
        return;
    }
    if (zus_ != AblZus::Wartet) {
        uhr_.ruhen();
        return;
    }
    qint64 w = mitFrist_ ? faelligUs_ : std::numeric_limits<qint64>::max();
    if (!mod_.ein().laeuft())
        w = std::min(w, probeUs_);
    if (w == std::numeric_limits<qint64>::max())
        uhr_.ruhen();
    else
        uhr_.weckenUm(w);
}

void AblLau::sicher()
{
    for (int k = 0; k < 2; ++k) {
        if (uint8_t(pro_.sicher.maske >> (8 * k)) == 0)
            continue;
        const Kanal kan = k == 0 ? Kanal::A0 : Kanal::A1;
        // Refused while a wiring test owns the outputs; it leaves them as it found them.
        mod_.ausFernSet(kan, pro_.sicher.anwenden(k, mod_.wert(kan)));
    }
}

void AblLau::fehlerSet(const QString& text)
{
    fehler_ = text;
    sicher();
    uhr_.ruhen();
    zusSet(AblZus::Fehler);
    emit schrittBegonnen(0, uhr_.jetztUs());
}
