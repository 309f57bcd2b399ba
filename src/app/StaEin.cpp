// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StaEin.h"

#include "bus/direkt/PorErk.h"
#include "modell/KanMod.h"
#include "settings/DatFor.h"
#include "settings/DatZug.h"

#include <algorithm>

namespace {

// A value as the message shows it: control characters as \xNN, so a
// broken file cannot put line breaks or escapes into the message.
QString Sichtbar(const QString& t)
{
    QString s;
    for (QChar c : t)
        s += c.unicode() < 0x20 || c.unicode() == 0x7F
                 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                 : QString(c);
    return s;
}

bool Leer(const QString& t)
{
    return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c == u' '; });
}

// Left-aligned decimal digits in the field, blanks after them: what the
// program writes and a person would type. No sign, point or exponent, and
// nothing may stand beyond the field, so "32768" is not read as 3276.
std::optional<int> Dezimal(const QString& feld, const QString& rest)
{
    const QString z = feld.trimmed();
    if (z.isEmpty() || !Leer(rest) || !Leer(feld.mid(feld.indexOf(z) + z.size())))
        return std::nullopt;
    int w = 0;
    for (QChar c : z) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        w = w * 10 + (c.unicode() - u'0');
    }
    return w;
}

}  // namespace

std::optional<StaEin> StaEinTex(const QString& tex, QString* fehler)
{
    StaEin e;
    // The content line of each value (counting from 0) and its field width;
    // a line is ZeiLan characters of the joined text.
    const auto zeile = [&tex](int k) { return TeiTex(tex, ZeiLan * k + 1, ZeiLan); };
    const auto falsch = [fehler](const char* name, const QString& wert, const QString& was) {
        *fehler = QStringLiteral("Falsche Initialisierung! (Defaultwerte einstellen) – [%1]: „%2“ ist %3.")
                      .arg(QString::fromUtf8(name), Sichtbar(wert.trimmed()), was);
    };

    // The port address as the address dialog would take it: four
    // hexadecimal digits, a base whose three registers fit the I/O space.
    // A blank line is what the program saves before any address was set;
    // the dialog shows the default for it.
    const char* adrName = "Adresse der parallelen Schnittstelle";
    const QString adr = zeile(1);
    const QString hex = adr.left(4);
    bool ok = Leer(adr) || (hex.size() == 4 && Leer(adr.mid(4)) && std::all_of(hex.cbegin(), hex.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    }) && hex.toUInt(nullptr, 16) >= PorBasMin && hex.toUInt(nullptr, 16) <= PorBasMax);
    if (!ok) {
        const auto hx = [](uint w) { return QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper(); };
        falsch(adrName, adr,
               QStringLiteral("keine Adresse aus vier hexadezimalen Ziffern von %1 bis %2")
                   .arg(hx(PorBasMin), hx(PorBasMax)));
        return std::nullopt;
    }
    e.AdrParSch = Leer(adr) ? QString() : hex;

    struct Feld {
        int zeile, breite;
        int16_t& ziel;
        int16_t min, max;
        const char* name;
    };
    const Feld felder[] = {
        {3, 1, e.einAut, 0, 2, "Automatikbetrieb für den Eingangskanal"},
        {5, 1, e.ausAut, 0, 2, "Automatikbetrieb für den Ausgangskanal"},
        {7, 4, e.einInt, BetSei::IntMin, BetSei::IntMax, "Zeitintervall Eingangskanal Automatik"},
        {9, 4, e.ausInt, BetSei::IntMin, BetSei::IntMax, "Zeitintervall Ausgangskanal Automatik"},
    };
    for (const Feld& fe : felder) {
        const QString z = zeile(fe.zeile);
        const std::optional<int> zahl = Dezimal(z.left(fe.breite), z.mid(fe.breite));
        if (!zahl || *zahl < fe.min || *zahl > fe.max) {
            falsch(fe.name, z, QStringLiteral("kein Wert von %1 bis %2").arg(fe.min).arg(fe.max));
            return std::nullopt;
        }
        fe.ziel = static_cast<int16_t>(*zahl);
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
