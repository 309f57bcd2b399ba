#include "app/PorWah.h"

#include "bus/SimMod.h"
#include "bus/direkt/PorSys.h"

#include <QLocale>
#include <cmath>

std::chrono::nanoseconds SimVerLes(const QString& wert, QString* fehler)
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

PorOpt OptLes(const QStringList& args)
{
    PorOpt o;
    const auto basis = [&o](const QString& wert) {
        QString fehler;
        if (const std::optional<uint16_t> b = BasLes(wert, &fehler))
            o.ioBasis = b;
        else
            o.fehler = fehler;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--simulate")) {
            o.simulieren = true;
        } else if (a == QLatin1String("--simulate=loopback")) {
            o.simulieren = true;
            o.rueckkopplung = true;
        } else if (a.startsWith(QLatin1String("--simulate-delay="))) {
            o.simZugDau = SimVerLes(a.mid(17), &o.fehler);
        } else if (a.startsWith(QLatin1String("--io-base="))) {
            basis(a.mid(10));
        } else if (a == QLatin1String("--io-base")) {
            if (i + 1 < args.size())
                basis(args[++i]);
            else
                o.fehler = QStringLiteral("--io-base verlangt eine Adresse (Beispiel: --io-base=0xE010).");
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.hilfe = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else {
            o.fehler = QStringLiteral("Unbekannte Option: %1").arg(a);
        }
        if (!o.fehler.isEmpty())
            break;  // the first fault is the one to report
    }
    return o;
}

QString HilTex()
{
    return QStringLiteral(
        "Aufruf: yrn-win [OPTION]...\n"
        "Steuerung eines Ein- und Ausgabemoduls an der parallelen Schnittstelle.\n"
        "\n"
        "  --simulate            mit dem simulierten Modul arbeiten\n"
        "  --simulate=loopback   simuliertes Modul mit Rückkopplung (A0→E0, A1→E1),\n"
        "                        wie ein Prüfstecker\n"
        "  --simulate-delay=US   jeder Portzugriff des simulierten Moduls dauert US\n"
        "                        Mikrosekunden (1 wie eine ISA- oder LPC-Schnittstelle)\n"
        "  --io-base=ADRESSE     Basisadresse der parallelen Schnittstelle, hexadezimal\n"
        "                        (Standard 0x378; z. B. 0xE010 für eine PCIe-Karte)\n"
        "  --help                diese Hilfe anzeigen\n"
        "  --version             Version anzeigen\n"
        "\n"
        "Das Modul wird direkt über die Register der Schnittstelle angesprochen\n"
        "(Linux auf x86-PCs). Dazu braucht das Programm einmalig die Fähigkeit\n"
        "CAP_SYS_RAWIO:\n"
        "  sudo setcap cap_sys_rawio+ep /usr/bin/yrn-win\n"
        "Es holt sich beim Start den Zugriff auf genau die drei Portadressen und gibt\n"
        "danach alle Rechte ab, bevor ein Fenster erscheint. Als root gestartet werden\n"
        "muss es nicht und sollte es nicht.\n"
        "\n"
        "Meldet das System an der Adresse keine parallele Schnittstelle (siehe\n"
        "/proc/ioports), fehlt die Berechtigung oder sperrt der Kernel den Zugriff\n"
        "(Lockdown), arbeitet das Programm mit dem simulierten Modul und nennt beim\n"
        "Start einmal den Grund und die Abhilfe.\n"
        "Ein /dev/parportN zu dieser Adresse hält das Programm, wo es sich öffnen\n"
        "lässt, für sich allein belegt, damit kein Druckertreiber dazwischenschreibt.\n");
}

PorWahl PorOef(const PorOpt& opt)
{
    PorWahl w;
    DirWahl d = DirOef(opt.simulieren, opt.ioBasis);
    w.hinweis = d.erg.hinweis;
    w.basis = d.lag.basis;
    w.rechteUebrig = !d.lag.abgelegt;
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
