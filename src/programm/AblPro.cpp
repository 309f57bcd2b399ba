// SPDX-License-Identifier: GPL-3.0-or-later
#include "programm/AblPro.h"

#include <functional>

bool AblBed::gilt(uint8_t e0, uint8_t e1, uint8_t e0Vor, uint8_t e1Vor) const
{
    const uint8_t jetzt = kanal == 0 ? e0 : e1;
    const uint8_t vorher = kanal == 0 ? e0Vor : e1Vor;
    const bool an = (jetzt >> bit) & 1;
    const bool warAn = (vorher >> bit) & 1;
    switch (art) {
    case AblBedArt::Pegel: return an == (pegel != 0);
    case AblBedArt::Steigt: return an && !warAn;
    case AblBedArt::Faellt: return !an && warAn;
    case AblBedArt::Maske: return (jetzt & maske) == wert;
    }
    return false;
}

namespace {

// Calls f on every step number a step refers to.
void Bezuege(AblSch& s, const std::function<void(int&)>& f)
{
    if (s.ueb.art == AblUebArt::Bedingung && s.ueb.mitMax)
        f(s.ueb.sonst);
    if (s.fol.art == AblFolArt::Sprung || s.fol.art == AblFolArt::Schleife)
        f(s.fol.ziel);
    for (AblTra& t : s.tra) {
        for (int& z : t.ziele)
            f(z);
        for (int& z : t.mit)
            f(z);
    }
}

}  // namespace

QStringList AblProPru(const AblPro& p)
{
    QStringList f;
    const int n = int(p.schritte.size());
    if (n == 0)
        f << QStringLiteral("Das Programm hat keinen Schritt.");
    for (int i = 0; i < n; ++i) {
        const AblSch& s = p.schritte[size_t(i)];
        const int nr = i + 1;
        if (s.ueb.art == AblUebArt::Bedingung && s.ueb.mitMax && (s.ueb.sonst < 1 || s.ueb.sonst > n))
            f << QStringLiteral("Schritt %1: Nach der Wartezeit geht es zu Schritt %2, den es nicht gibt.")
                     .arg(nr)
                     .arg(s.ueb.sonst);
        if (s.fol.art == AblFolArt::Sprung && (s.fol.ziel < 1 || s.fol.ziel > n))
            f << QStringLiteral("Schritt %1: Sprung zu Schritt %2, den es nicht gibt.").arg(nr).arg(s.fol.ziel);
        if (p.version == 2 && s.tra.empty())
            f << QStringLiteral("Schritt %1: Ein Schritt braucht mindestens einen Übergang.").arg(nr);
        for (const AblTra& t : s.tra) {
            for (int z : t.ziele)
                if (z < 1 || z > n)
                    f << QStringLiteral("Schritt %1: Es geht zu Schritt %2, den es nicht gibt.").arg(nr).arg(z);
            for (int z : t.mit)
                if (z < 1 || z > n || z == nr)
                    f << QStringLiteral("Schritt %1: „mit %2“ nennt keinen anderen Schritt des Programms.").arg(nr).arg(z);
        }
        if (s.fol.art == AblFolArt::Schleife) {
            if (s.fol.ziel < 1 || s.fol.ziel > nr)
                f << QStringLiteral("Schritt %1: Eine Schleife führt zurück; ab Schritt %2 geht nicht (1 bis %1).")
                         .arg(nr)
                         .arg(s.fol.ziel);
            if (s.fol.anz < 1 || s.fol.anz > AblSchlMax)
                f << QStringLiteral("Schritt %1: %2 Durchläufe gehen nicht (1 bis %3).")
                         .arg(nr)
                         .arg(s.fol.anz)
                         .arg(AblSchlMax);
        }
    }
    return f;
}

void AblSchEin(AblPro& p, int i, const AblSch& s)
{
    // A reference to a step not written yet names the step that will get
    // that number, so only references to existing steps follow the move.
    const int nr = i + 1;
    const int n = int(p.schritte.size());
    const auto schieben = [nr, n](int& z) {
        if (z >= nr && z <= n)
            ++z;
    };
    for (AblSch& a : p.schritte)
        Bezuege(a, schieben);
    // The new step's references are in the numbering before the insertion
    // (a duplicate's are its original's): they follow too.
    AblSch neu = s;
    Bezuege(neu, schieben);
    p.schritte.insert(p.schritte.begin() + i, neu);
}

void AblSchEnt(AblPro& p, int i)
{
    const int nr = i + 1;
    const int alt = int(p.schritte.size());
    p.schritte.erase(p.schritte.begin() + i);
    const int n = int(p.schritte.size());
    for (AblSch& a : p.schritte)
        Bezuege(a, [nr, n, alt](int& z) {
            if (z > alt)
                return;  // not written yet: stays
            if (z > nr)
                --z;
            else if (z == nr && z > n)
                z = n > 0 ? n : 1;
        });
}

void AblSchTau(AblPro& p, int i)
{
    const int a = i + 1;
    const int b = i + 2;
    std::swap(p.schritte[size_t(i)], p.schritte[size_t(i) + 1]);
    for (AblSch& s : p.schritte)
        Bezuege(s, [a, b](int& z) {
            if (z == a)
                z = b;
            else if (z == b)
                z = a;
        });
}
