#include "app/PorWah.h"

#include "bus/SimMod.h"

PorOpt OptLes(const QStringList& args)
{
    PorOpt o;
    for (const QString& a : args) {
        if (a == QLatin1String("--simulate")) {
            o.simulieren = true;
        } else if (a == QLatin1String("--simulate=loopback")) {
            o.simulieren = true;
            o.rueckkopplung = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.hilfe = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else {
            o.fehler = QStringLiteral("Unbekannte Option: %1").arg(a);
        }
    }
    return o;
}

QString HilTex()
{
    return QStringLiteral(
        "Aufruf: yrn-win [OPTION]\n"
        "Steuerung eines Ein- und Ausgabemoduls an der parallelen Schnittstelle.\n"
        "\n"
        "  --simulate            mit dem simulierten Modul arbeiten\n"
        "  --simulate=loopback   simuliertes Modul mit Rückkopplung (A0→E0, A1→E1)\n"
        "  --help                diese Hilfe anzeigen\n"
        "  --version             Version anzeigen\n"
        "\n"
        "Diese Version arbeitet immer mit dem simulierten Modul.\n");
}

PorWahl PorOef(const PorOpt& opt)
{
    PorWahl w;
    auto sim = std::make_unique<SimMod>();
    sim->setRueckkopplung(opt.rueckkopplung);
    w.sim = sim.get();
    w.port = std::move(sim);
    return w;
}
