// SPDX-License-Identifier: GPL-3.0-or-later
// YRN-WIN: drives an I/O module on the parallel port.
#include "app/AblMod.h"
#include "app/EchRtk.h"
#include "app/PorWah.h"
#include "app/ProObj.h"
#include "app/KopLau.h"
#include "app/KopMel.h"
#include "app/MqtLau.h"
#include "app/ProOpt.h"
#include "app/SicUmg.h"
#include "app/SigEnd.h"
#include "app/StaEin.h"
#include "remote/ModAdr.h"
#include "remote/ModSer.h"
#include "remote/ModTls.h"
#include "modell/KanMod.h"
#include "modell/KomWac.h"
#include "bus/PortIo.h"
#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "shared/ZugSti.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    // Before anything reads the environment.
    const bool sicher = SicSta();
    if (sicher)
        SicUmgRei();

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const ProOpt opt = ProOptLes(args, sicher);
    if (!opt.fehler.isEmpty()) {
        // At error priority under systemd, where the journal names the program itself.
        KopMel(KopPri::Fehler, opt.fehler + QStringLiteral("\nWeitere Informationen: yrn-win --help"));
        return 2;
    }
    if (opt.hilfe) {
        std::fputs(Aufrufhilfe().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("yrn-win %s\n", YRN_VERSION);
        return 0;
    }

    // The port permission is taken, and every privilege dropped, before any
    // GUI code runs.
    PorWahl wahl = PorOef(opt.por);
    if (wahl.rechteUebrig) {
        // Never run the GUI with rights it does not need.
        KopMel(KopPri::Fehler, wahl.hinweis);
        return 1;
    }

    if (opt.nurSicher)
        return KopSicLauf(wahl, opt.sicher, opt.por.simulieren);

    // Read as the user, after the drop, and checked before anything runs.
    std::optional<StaEin> staEin;
    if (!opt.einDat.isEmpty()) {
        QString fehler;
        staEin = StaEinLes(opt.einDat, &fehler);
        if (!staEin) {
            KopMel(KopPri::Fehler, fehler);
            return 2;
        }
    }
    std::optional<AblPro> ablPro;
    if (!opt.proDat.isEmpty()) {
        QString fehler;
        ablPro = AblDatLes(opt.proDat, &fehler);
        if (!ablPro) {
            KopMel(KopPri::Fehler, QStringLiteral("--programm: ") + fehler);
            return 2;
        }
        if (const QStringList f = AblProPru(*ablPro); !f.isEmpty()) {
            KopMel(KopPri::Fehler, QStringLiteral("--programm: ") + f.join(u'\n'));
            return 2;
        }
    }
    // The login too, before any connection is made.
    std::optional<MqtLauf> mqtt;
    if (opt.mqtt) {
        QString fehler, hinweis;
        mqtt = MqtLauLes(*opt.mqtt, &fehler, &hinweis);
        if (!mqtt) {
            KopMel(KopPri::Fehler, fehler);
            return 2;
        }
        if (!hinweis.isEmpty())
            std::fprintf(stderr, "yrn-win: Hinweis: %s\n", hinweis.toLocal8Bit().constData());
    }
    if (opt.kopflos) {
        QCoreApplication::setApplicationVersion(QStringLiteral(YRN_VERSION));
        return KopLauf(argc, argv, std::move(wahl),
                       KopOpt{opt.modbus.has_value(), opt.modbus.value_or(ModZie()), opt.modbusEinheit,
                              opt.por.simulieren, opt.keinEchtzeit, opt.sicher, opt.waechter, opt.modbusTls},
                       staEin, ablPro, std::move(mqtt));
    }

    // The window shows the start note once; a terminal or the session's
    // log keeps it too.
    if (!wahl.hinweis.isEmpty())
        std::fprintf(stderr, "yrn-win: Hinweis: %s\n", qPrintable(wahl.hinweis));

    // The application object sees the program name and Qt's own options only,
    // in the form Qt reads them.
    std::vector<QByteArray> qtText{QByteArray(argv[0])};
    for (const QString& a : opt.qtArgs)
        qtText.push_back(a.toLocal8Bit());
    std::vector<char*> qtArgv;
    for (QByteArray& t : qtText)
        qtArgv.push_back(t.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtText.size());
    // A privileged start reads no desktop settings: they name the platform
    // theme plugin to load, and the GTK one loads the modules the caller's
    // GTK settings name.
    if (sicher)
        QGuiApplication::setDesktopSettingsAware(false);
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("yrn-win"));
    QApplication::setApplicationVersion(QStringLiteral(YRN_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/yrn-win.png")));
    // Focus frames, Return on buttons, windows a screen reader can name.
    ZugEin(app);

    // The interface is German whatever the user's locale: standard buttons
    // say "Ja", "Nein", "OK".
    QTranslator qtDe;
    if (qtDe.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtDe);

    // Read as the user, once Qt can load its TLS backend.
    std::optional<QSslConfiguration> tls;
    if (!opt.modbusTls.isEmpty()) {
        QString fehler;
        tls = ModTlsLes(opt.modbusTls, &fehler);
        if (!tls) {
            KopMel(KopPri::Fehler, fehler);
            return 2;
        }
    }
    QtMelPra mel;
    ProObj programm(std::move(wahl), mel);
    // Said on standard error only: either way the program works, and a box
    // at every start would say nothing the user has to act on.
    std::fprintf(stderr, "yrn-win: %s\n", EchTex(EchZyk(programm.modell(), opt.keinEchtzeit)).toLocal8Bit().constData());
    // The module and the model agree from the start on.
    SicZusSta(programm.modell(), opt.sicher);
    if (staEin) {
        programm.umg().var.AdrParSch = staEin->AdrParSch;
        StaEinAnw(programm.modell(), *staEin);
    }
    if (ablPro) {
        programm.ablauf().programmSet(*ablPro);
        programm.ablaufPfadSet(QFileInfo(opt.proDat).absoluteFilePath());
        QString grund;
        if (!programm.ablauf().starten(&grund))
            programm.hinweisAnh(QStringLiteral("Das Ablaufprogramm startet nicht: ") + grund);
    }
    // Declared after the program object, so it goes first at the end.
    std::unique_ptr<ModDie> modbus;
    AblMod ablMod(programm.ablauf());
    KomWac wae(programm.modell(), opt.sicher);
    wae.zeitSet(opt.waechter);
    if (opt.modbus) {
        if (tls) {
            auto* t = new ModTls(programm.modell(), *tls);
            QObject::connect(t, &ModTls::abgewiesen, &app,
                             [](const QString& text) { std::fprintf(stderr, "yrn-win: %s\n", qPrintable(text)); });
            modbus.reset(t);
        } else {
            modbus = std::make_unique<ModSer>(programm.modell());
        }
        modbus->ablaufSet(&ablMod);
        modbus->waechterSet(&wae);
        modbus->einheitSet(opt.modbusEinheit);
        QString fehler;
        if (!modbus->starten(opt.modbus->adr, opt.modbus->port, &fehler)) {
            modbus.reset();
            fehler += QStringLiteral(" Das Programm läuft ohne Modbus-Server weiter.");
            std::fprintf(stderr, "yrn-win: %s\n", fehler.toLocal8Bit().constData());
            programm.hinweisAnh(fehler);
        } else {
            ModZie wirk = *opt.modbus;
            wirk.port = modbus->port();
            std::fprintf(stderr, "yrn-win: Modbus-Server auf %s\n", ModZieTex(wirk).toLocal8Bit().constData());
            // Reached from other machines: said once in the start note,
            // which the window shows before anything else.
            if (const QString offen = tls ? QString() : ModOffTex(wirk); !offen.isEmpty()) {
                std::fprintf(stderr, "yrn-win: %s\n", offen.toLocal8Bit().constData());
                programm.hinweisAnh(offen);
            }
        }
    }
    std::unique_ptr<MqtBru> mqttCli;
    if (mqtt) {
        // Every note goes to standard error; the first refusal also to the
        // user at the window, once, so a wrong login is not missed.
        auto gezeigt = std::make_shared<bool>(false);
        mqtt->sicher = opt.sicher;
        mqtt->waechterMs = opt.waechter;
        mqttCli = MqtLauStarten(programm.modell(), programm.ablauf(), *mqtt, [&programm, &mel, gezeigt](const QString& text, bool fehler) {
            std::fprintf(stderr, "yrn-win: %s\n", text.toLocal8Bit().constData());
            if (!fehler || *gezeigt)
                return;
            *gezeigt = true;
            // Not from inside the client's callbacks: the box runs an event loop.
            QTimer::singleShot(0, &programm, [&programm, &mel, text] {
                if (programm.kanSteu())
                    mel.zeigen(programm.kanSteu(), text, MelStiOk, QStringLiteral("Hinweis"));
                else
                    programm.hinweisAnh(text);
            });
        });
    }
    SigEndEin(app);
    programm.starten();
    // The watchdog's state in the channel window's title, while it is on.
    const auto titel = [&programm, &wae] {
        if (QWidget* w = programm.kanSteu())
            w->setWindowTitle(wae.zeit() ? QStringLiteral("Kanalsteuerung – Wächter %1").arg(KomWacTex(wae.zustand()))
                                         : QStringLiteral("Kanalsteuerung"));
    };
    QObject::connect(&wae, &KomWac::zustandGeaendert, &app, titel);
    QObject::connect(&wae, &KomWac::abgelaufen, &app, [&wae](bool geschrieben) {
        std::fprintf(stderr, "yrn-win: Kommunikationswächter abgelaufen (%d ms ohne Anfrage des Masters); %s\n",
                     wae.zeit(),
                     geschrieben ? qPrintable(QStringLiteral("sicherer Zustand ausgegeben (%1).").arg(SicZusTex(wae.sicher())))
                                 : "der Verdrahtungstest hält die Ausgänge, nichts ausgegeben.");
    });
    const int rc = app.exec();
    if (mqttCli)
        mqttCli->beenden();
    if (!opt.sicher.leer()) {
        // The sides stopped first, so the safe state goes out at once.
        modbus.reset();
        programm.modell().ein().stoppen();
        programm.modell().aus().stoppen();
        if (SicZusAnw(programm.modell(), opt.sicher))
            std::fprintf(stderr, "yrn-win: sicherer Zustand ausgegeben (%s).\n", qPrintable(SicZusTex(opt.sicher)));
    }
    return rc;
}
