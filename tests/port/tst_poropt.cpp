// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line options and the backend the program starts with.
#include "app/PorWah.h"
#include "app/ProOpt.h"
#include "app/SicUmg.h"
#include "bus/SimMod.h"

#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::optional<uint16_t>)

class TstPorOpt : public QObject {
    Q_OBJECT
private slots:
    void optionen_data();
    void optionen();
    void verzoegerung_data();
    void verzoegerung();
    void modbus_data();
    void modbus();
    void hilfe();
    void sichereUmgebung();
    void simuliertOhnePort();
};

void TstPorOpt::optionen_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("sicher");
    QTest::addColumn<bool>("sim");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<std::optional<uint16_t>>("basis");
    QTest::addColumn<QStringList>("qt");  // arguments handed to the application object
    QTest::addColumn<QString>("fehler");  // start of the German message, empty: none

    const std::optional<uint16_t> keine;
    const QStringList leer;
    QTest::newRow("none") << leer << false << false << false << keine << leer << QString();
    QTest::newRow("--simulate") << QStringList{"--simulate"} << false << true << false << keine << leer << QString();
    QTest::newRow("loopback") << QStringList{"--simulate=loopback"} << false << true << true << keine << leer
                              << QString();
    QTest::newRow("bare --simulate takes no following argument")
        << QStringList{"--simulate", "--io-base", "278"} << false << true << false << std::optional<uint16_t>(0x278)
        << leer << QString();
    QTest::newRow("--io-base=0xE010") << QStringList{"--io-base=0xE010"} << false << false << false
                                      << std::optional<uint16_t>(0xE010) << leer << QString();
    QTest::newRow("--simulate with --io-base") << QStringList{"--io-base=0x3BC", "-simulate"} << false << true
                                               << false << std::optional<uint16_t>(0x3BC) << leer << QString();
    QTest::newRow("Qt options, both spellings")
        << QStringList{"-platform", "offscreen", "--style=fusion", "-display", ":5", "-reverse"} << false << false
        << false << keine << QStringList{"-platform", "offscreen", "-display", ":5", "-style", "fusion", "-reverse"}
        << QString();
    QTest::newRow("plugin path, normal start") << QStringList{"-platformpluginpath", "/tmp/p"} << false << false
                                               << false << keine << QStringList{"-platformpluginpath", "/tmp/p"}
                                               << QString();
    QTest::newRow("plugin path, secure start")
        << QStringList{"-platformpluginpath", "/tmp/p"} << true << false << false << keine << leer
        << QStringLiteral("-platformpluginpath: mit erhöhten Rechten gestartet lädt das Programm keine");
    QTest::newRow("-- ends the options") << QStringList{"--simulate", "--"} << false << true << false << keine
                                         << leer << QString();
    QTest::newRow("option after --") << QStringList{"--", "--simulate"} << false << false << false << keine << leer
                                     << QStringLiteral("„--simulate“: yrn-win nimmt keine Datei");
    QTest::newRow("file name") << QStringList{"--simulate", "einst.ini"} << false << false << false << keine
                               << leer << QStringLiteral("„einst.ini“: yrn-win nimmt keine Datei");
    QTest::newRow("bad --io-base") << QStringList{"--io-base=LPT1"} << false << false << false << keine << leer
                                   << QStringLiteral("--io-base: „LPT1“ ist keine hexadezimale Adresse");
    QTest::newRow("--io-base out of range") << QStringList{"--io-base=0x80"} << false << false << false << keine
                                            << leer << QStringLiteral("--io-base: die Adresse 0x80 liegt nicht im Bereich");
    QTest::newRow("--io-base without value") << QStringList{"--io-base"} << false << false << false << keine << leer
                                             << QStringLiteral("--io-base verlangt eine Adresse");
    QTest::newRow("-platform without value") << QStringList{"-platform"} << false << false << false << keine << leer
                                             << QStringLiteral("-platform verlangt einen Wert.");
    QTest::newRow("empty --io-base=") << QStringList{"--io-base="} << false << false << false << keine << leer
                                      << QStringLiteral("--io-base: „“ ist keine");
    QTest::newRow("value to a flag") << QStringList{"--help=ja"} << false << false << false << keine << leer
                                     << QStringLiteral("--help nimmt keinen Wert an.");
    QTest::newRow("first fault wins") << QStringList{"--gibtsnicht", "--io-base=xyz"} << false << false << false
                                      << keine << leer << QStringLiteral("Unbekannte Option: --gibtsnicht");
    QTest::newRow("unknown option keeps its spelling") << QStringList{"-x=1"} << false << false << false << keine
                                                       << leer << QStringLiteral("Unbekannte Option: -x");
    QTest::newRow("unknown simulate mode")
        << QStringList{"--simulate=mirror"} << false << false << false << keine << leer
        << QStringLiteral("--simulate: unbekannter Modus „mirror“ (erlaubt: --simulate oder --simulate=loopback).");
}

void TstPorOpt::optionen()
{
    QFETCH(QStringList, args);
    QFETCH(bool, sicher);
    QFETCH(bool, sim);
    QFETCH(bool, loop);
    QFETCH(std::optional<uint16_t>, basis);
    QFETCH(QStringList, qt);
    QFETCH(QString, fehler);
    const ProOpt o = ProOptLes(args, sicher);
    QVERIFY2(fehler.isEmpty() ? o.fehler.isEmpty() : o.fehler.startsWith(fehler), qPrintable(o.fehler));
    if (!fehler.isEmpty())
        return;
    QCOMPARE(o.por.simulieren, sim);
    QCOMPARE(o.por.rueckkopplung, loop);
    QCOMPARE(o.por.ioBasis, basis);
    QCOMPARE(o.qtArgs, qt);
}

void TstPorOpt::verzoegerung_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<qint64>("ns");
    QTest::addColumn<QString>("fehler");  // start of the German message, empty: none

    const QString feh = QStringLiteral("--simulate-delay: „");
    QTest::newRow("none") << QStringList{"--simulate"} << qint64(0) << QString();
    QTest::newRow("1 us") << QStringList{"--simulate-delay=1"} << qint64(1000) << QString();
    QTest::newRow("fraction") << QStringList{"--simulate-delay=0.25"} << qint64(250) << QString();
    QTest::newRow("German comma") << QStringList{"--simulate-delay=1,5"} << qint64(1500) << QString();
    QTest::newRow("with loopback") << QStringList{"--simulate=loopback", "--simulate-delay=2"} << qint64(2000)
                                   << QString();
    QTest::newRow("upper end") << QStringList{"--simulate-delay=1000"} << qint64(1000000) << QString();
    QTest::newRow("above 1 ms") << QStringList{"--simulate-delay=1000.5"} << qint64(0) << feh;
    QTest::newRow("negative") << QStringList{"--simulate-delay=-1"} << qint64(0) << feh;
    QTest::newRow("empty") << QStringList{"--simulate-delay="} << qint64(0) << feh;
    QTest::newRow("unit given") << QStringList{"--simulate-delay=1us"} << qint64(0) << feh;
    QTest::newRow("not a number") << QStringList{"--simulate-delay=nan"} << qint64(0) << feh;
}

void TstPorOpt::verzoegerung()
{
    QFETCH(QStringList, args);
    QFETCH(qint64, ns);
    QFETCH(QString, fehler);
    const ProOpt o = ProOptLes(args);
    QVERIFY2(fehler.isEmpty() ? o.fehler.isEmpty() : o.fehler.startsWith(fehler), qPrintable(o.fehler));
    QCOMPARE(qint64(o.por.simZugDau.count()), ns);
}

void TstPorOpt::modbus_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("ziel");    // where the server listens; empty: no server
    QTest::addColumn<bool>("kopflos");
    QTest::addColumn<QString>("fehler");  // start of the German message

    const auto z = [](const char* name, QStringList args, const char* ziel, bool kopflos, const char* fehler) {
        QTest::newRow(name) << args << QString::fromUtf8(ziel) << kopflos << QString::fromUtf8(fehler);
    };
    z("none", {}, "", false, "");
    z("bare --modbus", {"--modbus"}, "127.0.0.1:1502", false, "");
    z("bare --modbus takes no following argument", {"--modbus", "--simulate"}, "127.0.0.1:1502", false, "");
    z("address and port", {"--modbus=0.0.0.0:5020"}, "0.0.0.0:5020", false, "");
    z("separate value", {"--modbus", "192.168.1.7:1502"}, "", false, "„192.168.1.7:1502“: yrn-win nimmt keine");
    z("address alone", {"--modbus=10.0.0.2"}, "10.0.0.2:1502", false, "");
    z("port alone", {"--modbus=:1503"}, "127.0.0.1:1503", false, "");
    z("IPv6", {"--modbus=[::1]:1502"}, "[::1]:1502", false, "");
    z("localhost", {"--modbus=localhost:1502"}, "127.0.0.1:1502", false, "");
    z("headless implies the server", {"--headless"}, "127.0.0.1:1502", true, "");
    z("headless with address", {"--headless", "--modbus=127.0.0.1:15030"}, "127.0.0.1:15030", true, "");
    z("port 0: a free one", {"--modbus=127.0.0.1:0"}, "127.0.0.1:0", false, "");
    z("IPv6 wildcard", {"--modbus=[::]:1502"}, "[::]:1502", false, "");
    z("IPv6 without port", {"--modbus=[::1]"}, "[::1]:1502", false, "");
    // What inet_aton would take, but a user does not mean.
    z("three parts", {"--modbus=1.2.3:1502"}, "", false, "--modbus: „1.2.3:1502“ ist keine Angabe");
    z("one hex number", {"--modbus=0x7f000001:1502"}, "", false, "--modbus: „0x7f000001:1502“ ist keine Angabe");
    z("decimal number", {"--modbus=2130706433"}, "", false, "--modbus: „2130706433“ ist keine Angabe");
    z("octal part", {"--modbus=010.0.0.1"}, "", false, "--modbus: „010.0.0.1“ ist keine Angabe");
    z("part over 255", {"--modbus=256.0.0.1"}, "", false, "--modbus: „256.0.0.1“ ist keine Angabe");
    z("five parts", {"--modbus=1.2.3.4.5"}, "", false, "--modbus: „1.2.3.4.5“ ist keine Angabe");
    z("empty brackets", {"--modbus=[]:1502"}, "", false, "--modbus: „[]:1502“ ist keine Angabe");
    z("signed port", {"--modbus=127.0.0.1:+1502"}, "", false, "--modbus: der Port „+1502“");
    z("hex port", {"--modbus=127.0.0.1:0x5de"}, "", false, "--modbus: der Port „0x5de“");
    z("port too big", {"--modbus=:65536"}, "", false, "--modbus: der Port „65536“");
    z("unit", {"--modbus", "--modbus-unit=255"}, "127.0.0.1:1502", false, "");
    z("unit without a server", {"--modbus-unit=1"}, "", false, "--modbus-unit gilt nur mit --modbus");
    z("unit 256", {"--headless", "--modbus-unit=256"}, "", true, "--modbus-unit: „256“ ist keine Geräteadresse");
    z("unit -1", {"--headless", "--modbus-unit=-1"}, "", true, "--modbus-unit: „-1“ ist keine Geräteadresse");
    z("unit empty", {"--headless", "--modbus-unit="}, "", true, "--modbus-unit: „“ ist keine Geräteadresse");
    z("host name", {"--modbus=modul.local:1502"}, "", false, "--modbus: „modul.local:1502“ ist keine Angabe ADRESSE:PORT");
    z("bare IPv6", {"--modbus=::1"}, "", false, "--modbus: „::1“ ist keine Angabe");
    z("IPv4 in brackets", {"--modbus=[127.0.0.1]:1502"}, "", false, "--modbus: „[127.0.0.1]:1502“");
    z("missing port", {"--modbus=127.0.0.1:"}, "", false, "--modbus: „127.0.0.1:“");
    z("settings without file", {"--settings="}, "", false, "--settings verlangt eine Programmeinstellungsdatei");
    z("value to --headless", {"--headless=1"}, "", false, "--headless nimmt keinen Wert an.");
    // The safe state and the watchdog (the text itself: tst_sicwae).
    z("safe state and watchdog", {"--headless", "--sicherer-zustand=A0=00,A1=00", "--waechter=2000"},
      "127.0.0.1:1502", true, "");
    z("watchdog 0 needs nothing", {"--waechter=0"}, "", false, "");
    z("watchdog without a safe state", {"--headless", "--waechter=2000"}, "", true, "--waechter braucht");
    z("watchdog without a server", {"--sicherer-zustand=A0=00", "--waechter=2000"}, "", false,
      "--waechter gilt nur mit");
    z("watchdog 99", {"--headless", "--sicherer-zustand=A0=00", "--waechter=99"}, "", true, "--waechter: „99“");
    z("watchdog in ms only", {"--headless", "--sicherer-zustand=A0=00", "--waechter=2s"}, "", true,
      "--waechter: „2s“");
    z("bad safe state", {"--sicherer-zustand=A2=00"}, "", false, "--sicherer-zustand: „A2=00“");
    // The service's stop step gets the service's own options.
    z("stop step", {"--nur-sicherer-zustand", "--sicherer-zustand=A0=00", "--waechter=2000"}, "", false, "");
}

void TstPorOpt::modbus()
{
    QFETCH(QStringList, args);
    QFETCH(QString, ziel);
    QFETCH(bool, kopflos);
    QFETCH(QString, fehler);
    const ProOpt o = ProOptLes(args);
    QVERIFY2(fehler.isEmpty() ? o.fehler.isEmpty() : o.fehler.startsWith(fehler), qPrintable(o.fehler));
    if (!fehler.isEmpty())
        return;
    QCOMPARE(o.modbus ? ModZieTex(*o.modbus) : QString(), ziel);
    QCOMPARE(o.kopflos, kopflos);
}

void TstPorOpt::hilfe()
{
    const QString h = Aufrufhilfe();
    for (const char* w : {"--simulate", "--simulate=loopback", "--simulate-delay=", "--io-base=", "0x378", "--help",
                          "--version", "setcap cap_sys_rawio+ep", "-platform", "--",
                          "--modbus[=ADRESSE:PORT]", "--modbus-unit=N", "--headless", "--settings=DATEI", "keine Anmeldung",
                          "--kein-echtzeit", "--sicherer-zustand=", "--waechter=MS", "--nur-sicherer-zustand",
                          "Holding Register 3"})
        QVERIFY2(h.contains(QLatin1String(w)), w);
}

void TstPorOpt::sichereUmgebung()
{
    // Every variable that loads code goes, the display and scaling stay.
    QVERIFY(SicUmgNam().contains(QLatin1String("QT_PLUGIN_PATH")));
    QVERIFY(SicUmgNam().contains(QLatin1String("QT_QPA_PLATFORM_PLUGIN_PATH")));
    QVERIFY(SicUmgNam().contains(QLatin1String("GTK_MODULES")));
    for (const QString& n : SicUmgNam())
        qputenv(n.toLatin1().constData(), "/tmp/fremd");
    qputenv("QT_SCALE_FACTOR", "2");
    qunsetenv("GTK_PATH");
    const QStringList weg = SicUmgRei();
    QVERIFY(!weg.contains(QLatin1String("GTK_PATH")));  // was not set
    QCOMPARE(weg.size(), SicUmgNam().size() - 1);
    for (const QString& n : SicUmgNam())
        QVERIFY2(!qEnvironmentVariableIsSet(n.toLatin1().constData()), qPrintable(n));
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
    QVERIFY(!SicSta());  // a test runs without raised rights
}

void TstPorOpt::simuliertOhnePort()
{
    // The start-up choice drops the process's privileges, so it runs in a
    // child. No port at 0x4F0 anywhere: the simulated module with a note;
    // with --simulate the same module without one, except the warning a
    // test run as root gets for running as root.
    const auto lauf = [](const QStringList& args) {
        const pid_t pid = fork();
        if (pid == 0) {
            const PorOpt o = ProOptLes(args).por;
            const PorWahl w = PorOef(o);
            const bool nurRoot = getuid() == 0 && w.hinweis.startsWith(QStringLiteral("Das ganze Programm läuft als root"));
            const bool noteOk = args.contains(QLatin1String("--simulate")) ? w.hinweis.isEmpty() || nurRoot
                                                                            : !w.hinweis.isEmpty();
            _exit(w.sim && w.port.get() == static_cast<PortIo*>(w.sim) && !w.direkt && !w.rechteUebrig && noteOk
                          && w.sim->zugDau() == o.simZugDau
                      ? 0
                      : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    QCOMPARE(lauf({"--io-base=0x4F0"}), 0);
    QCOMPARE(lauf({"--io-base=0x4F0", "--simulate"}), 0);
    QCOMPARE(lauf({"--io-base=0x4F0", "--simulate-delay=3"}), 0);
}

QTEST_GUILESS_MAIN(TstPorOpt)
#include "tst_poropt.moc"
