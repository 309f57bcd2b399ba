// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/EinSteKom.h"

#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "settings/DatFor.h"
#include "settings/frmDatMan.h"
#include "shared/ProUmg.h"

#include <QStringList>

EinSteKom::EinSteKom(ProUmg& umg, frmKanalSteu& kan) : umg_(umg), kan_(kan) {}

void EinSteKom::MenProEin_Click()
{
    ProVar& var = umg_.var;
    var.DatArt = 2;
    if (umg_.Melden(&kan_, QStringLiteral("Soll eine Grundeinstellung vorgenommen werden?"), MelStiJaNein,
                    QStringLiteral("Initialisierung"))
        == MelAntJa) {
        var.AdrParSch = QStringLiteral("0378");
        var.EinAutWer = QStringLiteral("0");
        var.AusAutWer = QStringLiteral("0");
        var.TimEinWer = QStringLiteral("1");
        var.TimAusWer = QStringLiteral("1");
        // The same steps as restoring read settings; the defaults never fail.
        ProEinAnw();
        return;
    }
    const KanMod& mod = kan_.modell();
    var.EinAutWer = QString::number(mod.ein().autWert());
    var.AusAutWer = QString::number(mod.aus().autWert());
    var.TimEinWer = QString::number(mod.ein().intervall());
    var.TimAusWer = QString::number(mod.aus().intervall());
    // The address is typed text: a pasted line break would shift every later
    // line of the file, so it is refused like a name that cannot be stored.
    if (!NichtDarstZei(var.AdrParSch).isEmpty()) {
        NichtDarstMel(var.AdrParSch);
        return;
    }
    var.ProEinTex = ProEinTexBau(var.AdrParSch, var.EinAutWer, var.AusAutWer, var.TimEinWer, var.TimAusWer);
    DatManOef();
}

void EinSteKom::MenKanBel_Click()
{
    ProVar& var = umg_.var;
    var.DatArt = 1;
    var.KanBelTex.clear();
    const KanMod& mod = kan_.modell();
    KanNamen namen;
    for (int16_t b = 0; b < 4; ++b)
        for (int16_t i = 0; i < 8; ++i)
            namen[size_t(b)][size_t(i)] = mod.name(static_cast<Kanal>(b), i);
    const KanBelErg erg = KanBelBau(namen);
    switch (erg.feh) {
    case KanBelFeh::ZuLang:
        var.TexZei = erg.TexZei;
        kan_.TexZuLan();
        return;
    case KanBelFeh::NichtDarst:
        var.TexZei = erg.TexZei;
        NichtDarstMel(erg.TexZei);
        return;
    case KanBelFeh::Kein:
        break;
    }
    var.KanBelE0 = erg.KanBel[0];
    var.KanBelE1 = erg.KanBel[1];
    var.KanBelA0 = erg.KanBel[2];
    var.KanBelA1 = erg.KanBel[3];
    var.KanBelGes = erg.KanBelGes;
    DatManOef();
}

void EinSteKom::KanBelAnw()
{
    const QString& tex = umg_.var.KanBelTex;
    if (tex.size() < 3)
        return;
    KanMod& mod = kan_.modell();
    for (int16_t b = 0; b < 4; ++b)
        for (int16_t i = 0; i < 8; ++i)
            mod.nameSet(static_cast<Kanal>(b), i, KanNamLes(tex, b, i));
}

void EinSteKom::ProEinAnw()
{
    const ProVar& var = umg_.var;
    const auto schritt = [](const QString& wert, auto setzen) {
        const std::optional<int16_t> zahl = WerZah(wert);
        return zahl.has_value() && setzen(*zahl);
    };
    KanMod& mod = kan_.modell();
    const bool ok = schritt(var.EinAutWer, [&mod](int16_t w) { return mod.ein().autWertSet(w); })
                    && schritt(var.AusAutWer, [&mod](int16_t w) { return mod.aus().autWertSet(w); })
                    && schritt(var.TimEinWer, [&mod](int16_t w) { return mod.ein().intervallSet(w); })
                    && schritt(var.TimAusWer, [&mod](int16_t w) { return mod.aus().intervallSet(w); });
    if (!ok)
        umg_.Melden(&kan_, QStringLiteral("Falsche Initialisierung! (Defaultwerte einstellen)"), MelStiOk,
               QStringLiteral("Hinweis"));
}

void EinSteKom::Aktivierung()
{
    KanBelAnw();
    if (umg_.var.EinGel == 0)
        return;
    umg_.var.EinGel = 0;
    ProEinAnw();
}

void EinSteKom::DatManOef()
{
    umg_.reg.oeffnen(QStringLiteral("frmDatMan"), [this] { return new frmDatMan(umg_, &kan_); });
}

void EinSteKom::NichtDarstMel(const QString& zeile)
{
    // Control characters are named, since they would not show in the box.
    QStringList zeichen;
    for (const char32_t z : NichtDarstZei(zeile).toUcs4()) {
        if (z == U'\r')
            zeichen << QStringLiteral("Wagenrücklauf (CR)");
        else if (z == U'\n')
            zeichen << QStringLiteral("Zeilenvorschub (LF)");
        else if (z < 0x20 || (z >= 0x7F && z < 0xA0))
            zeichen << QStringLiteral("U+%1").arg(uint(z), 4, 16, QLatin1Char('0')).toUpper();
        else
            zeichen << QStringLiteral("„%1“").arg(QString::fromUcs4(&z, 1));
    }
    umg_.Melden(&kan_, QStringLiteral("Text:\r\n\r\n") + zeile
               + QStringLiteral("\r\n\r\n enthält Zeichen, die eine Einstellungsdatei nicht speichern kann: ")
               + zeichen.join(QStringLiteral(", ")),
           MelStiOk, QStringLiteral("Hinweis"));
}
