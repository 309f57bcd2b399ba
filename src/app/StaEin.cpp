// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StaEin.h"

#include "modell/KanMod.h"
#include "settings/DatFor.h"
#include "settings/DatZug.h"

std::optional<StaEin> StaEinTex(const QString& tex, QString* fehler)
{
    const ProEinFel f = ProEinFelLes(tex);
    StaEin e;
    e.AdrParSch = f.AdrParSch;
    struct Feld {
        const QString& text;
        int16_t& ziel;
        int16_t min, max;
        const char* name;
    };
    const Feld felder[] = {
        {f.EinAutWer, e.einAut, 0, 2, "Automatikbetrieb für den Eingangskanal"},
        {f.AusAutWer, e.ausAut, 0, 2, "Automatikbetrieb für den Ausgangskanal"},
        {f.TimEinWer, e.einInt, BetSei::IntMin, BetSei::IntMax, "Zeitintervall Eingangskanal Automatik"},
        {f.TimAusWer, e.ausInt, BetSei::IntMin, BetSei::IntMax, "Zeitintervall Ausgangskanal Automatik"},
    };
    for (const Feld& fe : felder) {
        const std::optional<int16_t> zahl = WerZah(fe.text);
        if (!zahl || *zahl < fe.min || *zahl > fe.max) {
            *fehler = QStringLiteral("Falsche Initialisierung! (Defaultwerte einstellen) – [%1]: „%2“ ist kein "
                                     "Wert von %3 bis %4.")
                          .arg(QString::fromUtf8(fe.name), fe.text.trimmed())
                          .arg(fe.min)
                          .arg(fe.max);
            return std::nullopt;
        }
        fe.ziel = *zahl;
    }
    return e;
}

std::optional<StaEin> StaEinLes(const QString& pfad, QString* fehler)
{
    QString tex;
    if (!EinDatLes(pfad, tex)) {
        *fehler = QStringLiteral("--settings: die Datei „%1“ lässt sich nicht lesen (sie fehlt, ist keine "
                                 "gewöhnliche Datei oder ist nicht lesbar).")
                      .arg(pfad);
        return std::nullopt;
    }
    QString grund;
    std::optional<StaEin> e = StaEinTex(tex, &grund);
    if (!e)
        *fehler = QStringLiteral("--settings: „%1“: %2").arg(pfad, grund);
    return e;
}

void StaEinAnw(KanMod& mod, const StaEin& e)
{
    mod.ein().autWertSet(e.einAut);
    mod.aus().autWertSet(e.ausAut);
    mod.ein().intervallSet(e.einInt);
    mod.aus().intervallSet(e.ausInt);
    for (BetSei* s : {&mod.ein(), &mod.aus()})
        if (s->zustand() == BetSei::Zustand::Bereit)
            s->knopf();
}
