// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PorWah.h"

#include "bus/SimMod.h"
#include "bus/direkt/PorSys.h"

#include <QLocale>
#include <cmath>

std::chrono::nanoseconds SimWarLes(const QString& wert, QString* fehler)
{
    // Microseconds with an optional fraction, "1", "0.5" or "0,5"; up to 1 ms.
    bool ok = false;
    QString text = wert.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const double us = QLocale::c().toDouble(text, &ok);
    if (!ok || !(us >= 0 && us <= 1000)) {
        *fehler = QStringLiteral("--simulate-delay: „%1“ ist keine Zeit in Mikrosekunden zwischen 0 und 1000 "
                                 "(Beispiel: --simulate-delay=1).")
                      .arg(wert);
        return {};
    }
    return std::chrono::nanoseconds(std::llround(us * 1000));
}

PorWahl PorOef(const PorOpt& opt)
{
    PorWahl w;
    DirWahl d = DirOef(opt.simulieren, opt.ioBasis);
    w.hinweis = d.erg.hinweis;
    w.basis = d.lag.basis;
    w.rechteUebrig = !d.lag.abgelegt;
    w.lag = d.lag;
    w.erg = d.erg;
    if (d.port) {
        w.direkt = true;
        w.port = std::move(d.port);
        return w;
    }
    auto sim = std::make_unique<SimMod>();
    sim->setRueckkopplung(opt.rueckkopplung);
    sim->setZugDau(opt.simZugDau);
    w.sim = sim.get();
    w.port = std::move(sim);
    return w;
}
