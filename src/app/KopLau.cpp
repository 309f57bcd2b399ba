// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KopLau.h"

#include "app/SigEnd.h"
#include "bus/ModBus.h"
#include "bus/PortIo.h"
#include "modell/KanMod.h"
#include "remote/ModSer.h"

#include <QCoreApplication>
#include <cstdio>
#include <csignal>

namespace {

void Melden(const QString& text)
{
    std::fprintf(stderr, "yrn-win: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

int KopLauf(int argc, char** argv, PorWahl wahl, const ModZie& ziel, const std::optional<StaEin>& ein)
{
    // Only the program name: Qt's window options mean nothing here.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    (void)argc;
    QCoreApplication app(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QStringLiteral("yrn-win"));
    SigEndEin(app);

    if (!wahl.hinweis.isEmpty())
        Melden(wahl.hinweis);
    ModBus bus(*wahl.port);
    KanMod mod(bus);
    if (ein)
        StaEinAnw(mod, *ein);

    ModSer ser(mod);
    QString fehler;
    if (ser.starten(ziel.adr, ziel.port, &fehler))
        Melden(QStringLiteral("Modbus-Server auf %1, ohne Anmeldung: wer diesen Port erreicht, liest die "
                              "Eingänge und schaltet die Ausgänge.")
                   .arg(ModZieTex(ziel)));
    else
        Melden(fehler);
    Melden(QStringLiteral("läuft ohne Fenster (%1); Ende mit SIGTERM oder Strg+C.")
               .arg(wahl.direkt ? QStringLiteral("Schnittstelle 0x%1").arg(QString::number(wahl.basis, 16).toUpper())
                                : QStringLiteral("simuliertes Modul")));

    const int rc = app.exec();

    // In order: no tick and no request may reach the bus while it goes.
    mod.ein().stoppen();
    mod.aus().stoppen();
    ser.disconnectDevice();
    const int sig = SigEndSig();
    Melden(sig == SIGTERM  ? QStringLiteral("beendet (SIGTERM).")
           : sig == SIGINT ? QStringLiteral("beendet (SIGINT).")
                           : QStringLiteral("beendet."));
    return rc;
}
