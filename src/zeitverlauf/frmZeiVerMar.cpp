// SPDX-License-Identifier: GPL-3.0-or-later
// The Zeitverlauf's own markers: the user names a moment (M), removes one
// (Shift+M) and jumps from marker to marker (Alt+arrows). They go into the
// exports like the steps and the trigger.
#include "zeitverlauf/frmZeiVer.h"

#include "shared/MelBox.h"
#include "shared/ProUmg.h"
#include "zeitverlauf/ZeiBil.h"

#include <QInputDialog>
#include <QLabel>

#include <cstdlib>

void frmZeiVer::markeSetzen(MarArt art, int32_t nummer, const QString& text, qint64 us)
{
    if (us < auf_.beginn())
        return;
    auf_.marke({us, art, nummer, text});
    bilZei->anfordern();
}

void frmZeiVer::MarAuf()
{
    connect(bilZei, &ZeiBil::markeNeu, this, &frmZeiVer::MarNeu);
    connect(bilZei, &ZeiBil::markeWeg, this, &frmZeiVer::MarWeg);
    connect(bilZei, &ZeiBil::markeSpringen, this, &frmZeiVer::MarSpr);
}

qint64 frmZeiVer::MarOrt() const
{
    // At cursor A, else in the middle of the view.
    if (const auto a = bilZei->cursor())
        return *a;
    const auto [v, b] = bilZei->bereich();
    return v + (b - v) / 2;
}

void frmZeiVer::MarNeu()
{
    const qint64 us = MarOrt();
    if (us < auf_.datenAb() || us > auf_.ende()) {
        umg_.Melden(this, QStringLiteral("An dieser Stelle gibt es keine Daten; eine Marke steht nur in der Aufzeichnung."),
                    MelStiOk, QStringLiteral("Hinweis"));
        return;
    }
    bool ok = false;
    const int nummer = marNum_ + 1;
    const QString text = QInputDialog::getText(this, QStringLiteral("Marke setzen"),
                                               QStringLiteral("Name der Marke (leer: „Marke %1“):").arg(nummer),
                                               QLineEdit::Normal, QString(), &ok)
                             .simplified();
    if (!ok)
        return;
    marNum_ = nummer;
    const ZeiMar neu{us, MarArt::Benutzer, nummer, text};
    auf_.marke(neu);
    mesHin_ = QStringLiteral("%1 gesetzt.").arg(MarTex(neu));
    MesAkt();
    bilZei->anfordern();
}

void frmZeiVer::MarWeg()
{
    // The user's marker nearest to cursor A (or the view's middle) in view.
    const qint64 bei = MarOrt();
    const auto [v, b] = bilZei->bereich();
    const ZeiMar* best = nullptr;
    for (const ZeiMar& m : auf_.marken())
        if (m.art == MarArt::Benutzer && m.us >= v && m.us <= b
            && (!best || std::llabs(m.us - bei) < std::llabs(best->us - bei)))
            best = &m;
    if (!best) {
        mesHin_ = QStringLiteral("Keine eigene Marke in der Ansicht.");
        MesAkt();
        return;
    }
    const ZeiMar weg = *best;
    auf_.markeEntfernen(weg);
    mesHin_ = QStringLiteral("%1 entfernt.").arg(MarTex(weg));
    MesAkt();
    bilZei->anfordern();
}

void frmZeiVer::MarSpr(bool vor)
{
    // Cursor A to the marker before (or after) it, of any kind.
    const auto [v, b] = bilZei->bereich();
    const qint64 ab = bilZei->cursor().value_or(vor ? b : v);
    const ZeiMar* ziel = nullptr;
    for (const ZeiMar& m : auf_.marken()) {
        if (vor ? m.us < ab : m.us > ab) {
            if (!ziel || (vor ? m.us > ziel->us : m.us < ziel->us))
                ziel = &m;
        }
    }
    if (!ziel) {
        mesHin_ = vor ? QStringLiteral("Keine Marke davor.") : QStringLiteral("Keine Marke danach.");
        MesAkt();
        return;
    }
    const QString text = MarTex(*ziel);
    bilZei->springen(ziel->us);
    mesHin_ = QStringLiteral("Bei %1.").arg(text);
    MesAkt();
}
