// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KopLau.h"

#include "app/AblMod.h"
#include "app/EchRtk.h"
#include "app/KopMel.h"
#include "app/SigEnd.h"
#include "bus/ModBus.h"
#include "bus/PortIo.h"
#include "modell/KanMod.h"
#include "programm/AblLau.h"
#include "programm/AblUhr.h"
#include "remote/ModSer.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>
#include <csignal>

int KopLauf(int argc, char** argv, PorWahl wahl, const KopOpt& opt, const std::optional<StaEin>& ein,
            const std::optional<AblPro>& pro, std::optional<MqtLauf> mqtt)
{
    const bool dienst = KopDie();
    if (!opt.simulieren) {
        const QString feh = PorKopFeh(wahl.lag, wahl.erg, dienst);
        if (!feh.isEmpty()) {
            KopMel(KopPri::Fehler, feh);
            KopBen(QStringLiteral("STATUS=Parallele Schnittstelle nicht nutzbar\nERRNO=19"));
            return 1;
        }
    }

    // Only the program name: Qt's window options mean nothing here.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    (void)argc;
    QCoreApplication app(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QStringLiteral("yrn-win"));
    SigEndEin(app);

    // A note on a port that works (e.g. a start as root) is said once.
    if (!wahl.hinweis.isEmpty() && wahl.direkt)
        KopMel(KopPri::Warnung, wahl.hinweis);
    ModBus bus(*wahl.port);
    KanMod mod(bus);
    const EchErg ech = EchZyk(mod, opt.keinEchtzeit);
    if (ein)
        StaEinAnw(mod, *ein);

    AblUhrMon uhr;
    AblLau lau(mod, uhr);
    ModSer ser(mod);
    AblMod ablMod(lau);
    ser.ablaufSet(&ablMod);
    ser.einheitSet(opt.einheit);
    QString fehler;
    if (opt.modbus && !ser.starten(opt.ziel.adr, opt.ziel.port, &fehler)) {
        KopMel(KopPri::Fehler,
               fehler + (dienst ? QStringLiteral("\nDer Dienst endet. Nach der Änderung (sudo systemctl edit yrn-win): "
                                                 "sudo systemctl restart yrn-win")
                                : QStringLiteral("\nOhne Fenster läuft das Programm nicht ohne Modbus-Server; es "
                                                 "endet.")));
        KopBen(QStringLiteral("STATUS=Modbus-Server nicht geöffnet\nERRNO=98"));
        return 1;
    }
    ModZie wirk = opt.ziel;
    wirk.port = ser.port();
    const QString einheit = opt.einheit ? QStringLiteral("nur Geräteadresse %1").arg(*opt.einheit)
                                        : QStringLiteral("jede Geräteadresse");
    const QString offen = ModOffTex(wirk);
    if (opt.modbus && offen.isEmpty())
        KopMel(KopPri::Hinweis, QStringLiteral("Modbus-Server auf %1 (%2), ohne Anmeldung: wer diesen Port erreicht, "
                                               "liest die Eingänge und schaltet die Ausgänge.")
                                    .arg(ModZieTex(wirk), einheit));
    else if (opt.modbus)
        KopMel(KopPri::Warnung, offen + QStringLiteral(" (%1)").arg(einheit));
    const QString quelle = wahl.direkt ? QStringLiteral("Schnittstelle %1%2")
                                             .arg(BasTex(wahl.basis),
                                                  wahl.lag.kla == KlaZus::Beansprucht
                                                      ? QStringLiteral(" (%1 belegt)").arg(wahl.lag.klaGer)
                                                      : QString())
                                       : QStringLiteral("simuliertes Modul");
    // The broker may come later: the client connects and reconnects on its
    // own, so the service is ready without it.
    std::unique_ptr<MqtBru> mqttCli;
    if (mqtt)
        mqttCli = MqtLauStarten(mod, lau, *mqtt, [](const QString& text, bool abgewiesen) {
            KopMel(abgewiesen ? KopPri::Warnung : KopPri::Hinweis, text);
        });
    KopMel(KopPri::Hinweis, EchTex(ech) + u'.');
    KopMel(KopPri::Hinweis, QStringLiteral("läuft ohne Fenster (%1); Ende mit SIGTERM oder Strg+C.").arg(quelle));

    // Ready only now: the port is decided and the socket listens.
    QStringList fern;
    if (opt.modbus)
        fern << QStringLiteral("Modbus %1").arg(ModZieTex(wirk));
    if (mqttCli)
        fern << QStringLiteral("MQTT %1").arg(MqtZieTex(mqtt->ein.ziel));
    KopBen(QStringLiteral("READY=1\nSTATUS=%1, %2").arg(quelle, fern.join(QStringLiteral(", "))));
    KopWac wac;

    if (pro) {
        // Started once the port is decided and the server listens.
        lau.programmSet(*pro);
        QString grund;
        if (lau.starten(&grund))
            KopMel(KopPri::Hinweis, pro->schritte.size() == 1
                                        ? QStringLiteral("Ablaufprogramm gestartet (1 Schritt).")
                                        : QStringLiteral("Ablaufprogramm gestartet (%1 Schritte).")
                                              .arg(pro->schritte.size()));
        else
            KopMel(KopPri::Fehler, QStringLiteral("Das Ablaufprogramm startet nicht: ") + grund);
        QObject::connect(&lau, &AblLau::zustandGeaendert, &app, [&lau](AblZus z) {
            if (z == AblZus::Beendet)
                KopMel(KopPri::Hinweis,
                       QStringLiteral("Ablaufprogramm beendet; sicherer Zustand ausgegeben.")
                           + (lau.verspaetet() > 0 ? QStringLiteral(" %1 Schritte verspätet, höchstens %2 ms.")
                                                         .arg(lau.verspaetet())
                                                         .arg(double(lau.verspaetungMaxUs()) / 1000, 0, 'f', 1)
                                                   : QString()));
            else if (z == AblZus::Fehler)
                KopMel(KopPri::Fehler, QStringLiteral("Ablaufprogramm: ") + lau.fehlerTex());
        });
    }

    const int rc = app.exec();

    KopBen(QStringLiteral("STOPPING=1"));
    // In order: no tick and no request may reach the bus while it goes.
    lau.anhalten();  // the safe state before the sides stop
    mod.ein().stoppen();
    mod.aus().stoppen();
    ser.beenden();
    if (mqttCli)
        mqttCli->beenden();  // "offline" said, not left to the last will
    const int sig = SigEndSig();
    KopMel(KopPri::Info, sig == SIGTERM  ? QStringLiteral("beendet (SIGTERM).")
                         : sig == SIGINT ? QStringLiteral("beendet (SIGINT).")
                         : sig == SIGHUP ? QStringLiteral("beendet (SIGHUP).")
                                         : QStringLiteral("beendet."));
    return rc;
}
