// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KopLau.h"

#include "app/AblMod.h"
#include "app/EchRtk.h"
#include "app/KopMel.h"
#include "app/SigEnd.h"
#include "bus/ModBus.h"
#include "bus/PortIo.h"
#include "modell/KanMod.h"
#include "modell/KomWac.h"
#include "programm/AblLau.h"
#include "programm/AblUhr.h"
#include "remote/ModSer.h"
#include "remote/ModTls.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>
#include <csignal>

int KopLauf(int argc, char** argv, PorWahl wahl, const KopOpt& opt, const std::optional<StaEin>& ein,
            const std::optional<AblPro>& pro, std::optional<MqtLauf> mqtt)
{
    const bool dienst = KopDie();
    if (!opt.simulieren) {
        QString feh = PorKopFeh(wahl.lag, wahl.erg, dienst);
        // Without the exclusive claim a printer driver could bind beside it
        // and write between two transfers: the service holds the port or
        // does not run.
        if (feh.isEmpty() && wahl.lag.kla == KlaZus::KeinGer)
            feh = QStringLiteral("Das Programm kann die parallele Schnittstelle an der Adresse %1 nicht für sich "
                                 "allein belegen: zu ihr gibt es kein /dev/parportN (Treiber ppdev nicht geladen?), "
                                 "und ohne die Belegung könnte ein Druckertreiber dazwischen auf die Schnittstelle "
                                 "schreiben.\nOhne --simulate arbeitet das Programm ohne Fenster nie ohne diese "
                                 "Belegung; es endet.\nAbhilfe: den Treiber laden (sudo modprobe ppdev; das Paket "
                                 "lädt ihn beim Systemstart über /usr/lib/modules-load.d/yrn-win.conf). %2")
                      .arg(BasTex(wahl.basis),
                           dienst ? QStringLiteral("Der Dienst startet danach innerhalb weniger Sekunden von selbst "
                                                   "neu (sofort: sudo systemctl restart yrn-win).")
                                  : QStringLiteral("Danach das Programm neu starten."));
        if (!feh.isEmpty()) {
            KopFeh(feh);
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
    if (!wahl.hinweis.isEmpty())
        KopMel(KopPri::Warnung, wahl.hinweis);
    ModBus bus(*wahl.port);
    KanMod mod(bus);
    const EchErg ech = EchZyk(mod, opt.keinEchtzeit);
    // The module and the model agree from the start on.
    SicZusSta(mod, opt.sicher);
    if (ein)
        StaEinAnw(mod, *ein);

    AblUhrMon uhr;
    AblLau lau(mod, uhr);
    std::unique_ptr<ModDie> modDie;
    if (!opt.tls.isEmpty()) {
        QString feh;
        const std::optional<QSslConfiguration> konf = ModTlsLes(opt.tls, &feh);
        if (!konf) {
            KopMel(KopPri::Fehler, feh);
            return 2;
        }
        auto* tls = new ModTls(mod, *konf);
        QObject::connect(tls, &ModTls::abgewiesen, &app, [](const QString& t) { KopMel(KopPri::Warnung, t); });
        modDie.reset(tls);
    } else {
        modDie = std::make_unique<ModSer>(mod);
    }
    ModDie& ser = *modDie;
    AblMod ablMod(lau);
    ser.ablaufSet(&ablMod);
    ser.einheitSet(opt.einheit);
    KomWac wae(mod, opt.sicher);
    wae.zeitSet(opt.waechter);
    ser.waechterSet(&wae);
    QObject::connect(&wae, &KomWac::abgelaufen, &app, [&wae](bool geschrieben) {
        KopMel(KopPri::Warnung,
               geschrieben ? QStringLiteral("Kommunikationswächter abgelaufen: der Modbus-Master hat %1 ms lang "
                                            "geschwiegen; sicherer Zustand ausgegeben (%2). Das nächste Schreiben "
                                            "schaltet ihn wieder scharf.")
                                 .arg(wae.zeit())
                                 .arg(SicZusTex(wae.sicher()))
                           : QStringLiteral("Kommunikationswächter abgelaufen, aber der Verdrahtungstest hält die "
                                            "Ausgänge: sicherer Zustand nicht ausgegeben."));
    });
    QString fehler;
    if (opt.modbus && !ser.starten(opt.ziel.adr, opt.ziel.port, &fehler)) {
        KopFeh(fehler + (dienst ? QStringLiteral("\nDer Dienst endet. Nach der Änderung (sudo systemctl edit yrn-win): "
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
    if (opt.modbus && !opt.tls.isEmpty())
        KopMel(KopPri::Hinweis, QStringLiteral("Modbus-Server auf %1 (%2), Modbus/TCP Security: nur Clients mit "
                                               "einem Zertifikat der Zertifizierungsstelle und der Rolle Leser "
                                               "oder Bediener.")
                                    .arg(ModZieTex(wirk), einheit));
    else if (opt.modbus && offen.isEmpty())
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
    if (mqtt) {
        mqtt->sicher = opt.sicher;
        mqtt->waechterMs = opt.waechter;
    }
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
    KopFehVor();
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
    lau.anhalten();  // the program's safe state before the sides stop
    ser.beenden();
    mod.ein().stoppen();
    mod.aus().stoppen();
    // With the sides stopped the safe state goes out at once, in one cycle.
    if (!opt.sicher.leer()) {
        if (SicZusAnw(mod, opt.sicher))
            KopMel(KopPri::Hinweis, QStringLiteral("sicherer Zustand ausgegeben (%1).").arg(SicZusTex(opt.sicher)));
        else
            KopMel(KopPri::Warnung, QStringLiteral("sicherer Zustand nicht ausgegeben: der Verdrahtungstest hält die "
                                                   "Ausgänge."));
    }
    if (mqttCli)
        mqttCli->beenden();  // "offline" said, not left to the last will
    const int sig = SigEndSig();
    KopMel(KopPri::Info, sig == SIGTERM  ? QStringLiteral("beendet (SIGTERM).")
                         : sig == SIGINT ? QStringLiteral("beendet (SIGINT).")
                         : sig == SIGHUP ? QStringLiteral("beendet (SIGHUP).")
                                         : QStringLiteral("beendet."));
    return rc;
}

int KopSicLauf(const PorWahl& wahl, const SicZus& sicher, bool simulieren)
{
    if (sicher.leer())
        return 0;  // nothing chosen: the outputs stay as they are
    // The service ended before it drove the port (a bad option, a port it
    // could not use): whatever holds the port now is not ours to write.
    const QByteArray art = qgetenv("EXIT_CODE"), status = qgetenv("EXIT_STATUS");
    if (art == "exited" && (status == "1" || status == "2"))
        return 0;
    if (simulieren)
        return 0;  // a simulated module ends with its process
    if (!wahl.direkt || wahl.lag.kla == KlaZus::Belegt || wahl.lag.kla == KlaZus::KeinZugriff) {
        KopMel(KopPri::Fehler, QStringLiteral("Der sichere Zustand (%1) konnte nicht ausgegeben werden: %2")
                                   .arg(SicZusTex(sicher),
                                        PorKopFeh(wahl.lag, wahl.erg, KopDie()).section(u'\n', 0, 0)));
        return 1;
    }
    ModBus bus(*wahl.port);
    SicZusBus(bus, sicher);
    const QByteArray grund = qgetenv("SERVICE_RESULT");
    KopMel(grund.isEmpty() || grund == "success" ? KopPri::Hinweis : KopPri::Warnung,
           QStringLiteral("sicherer Zustand ausgegeben (%1)%2.")
               .arg(SicZusTex(sicher),
                    grund.isEmpty() || grund == "success"
                        ? QString()
                        : QStringLiteral(" nach dem ungeordneten Ende des Dienstes (%1)").arg(QString::fromLatin1(grund))));
    return 0;
}
