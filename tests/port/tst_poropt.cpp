// The command-line options and the backend the program starts with.
#include "app/PorWah.h"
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
    void hilfe();
    void simuliertOhnePort();
};

void TstPorOpt::optionen_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("sim");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<std::optional<uint16_t>>("basis");
    QTest::addColumn<QString>("fehler");  // start of the German message, empty: none

    const std::optional<uint16_t> keine;
    QTest::newRow("none") << QStringList() << false << false << keine << QString();
    QTest::newRow("--simulate") << QStringList{"--simulate"} << true << false << keine << QString();
    QTest::newRow("loopback") << QStringList{"--simulate=loopback"} << true << true << keine << QString();
    QTest::newRow("--io-base=0xE010") << QStringList{"--io-base=0xE010"} << false << false
                                      << std::optional<uint16_t>(0xE010) << QString();
    QTest::newRow("--io-base 278") << QStringList{"--io-base", "278"} << false << false
                                   << std::optional<uint16_t>(0x278) << QString();
    QTest::newRow("--simulate with --io-base") << QStringList{"--io-base=0x3BC", "--simulate"} << true << false
                                               << std::optional<uint16_t>(0x3BC) << QString();
    QTest::newRow("bad --io-base") << QStringList{"--io-base=LPT1"} << false << false << keine
                                   << QStringLiteral("--io-base: „LPT1“ ist keine hexadezimale Adresse");
    QTest::newRow("--io-base out of range") << QStringList{"--io-base=0x80"} << false << false << keine
                                            << QStringLiteral("--io-base: die Adresse 0x80 liegt nicht im Bereich");
    QTest::newRow("--io-base without value") << QStringList{"--io-base"} << false << false << keine
                                             << QStringLiteral("--io-base verlangt eine Adresse");
    QTest::newRow("empty --io-base=") << QStringList{"--io-base="} << false << false << keine
                                      << QStringLiteral("--io-base: „“ ist keine");
    QTest::newRow("first fault wins") << QStringList{"--gibtsnicht", "--io-base=xyz"} << false << false << keine
                                      << QStringLiteral("Unbekannte Option: --gibtsnicht");
    QTest::newRow("unknown simulate mode") << QStringList{"--simulate=mirror"} << false << false << keine
                                           << QStringLiteral("Unbekannte Option: --simulate=mirror");
}

void TstPorOpt::optionen()
{
    QFETCH(QStringList, args);
    QFETCH(bool, sim);
    QFETCH(bool, loop);
    QFETCH(std::optional<uint16_t>, basis);
    QFETCH(QString, fehler);
    const PorOpt o = OptLes(args);
    QVERIFY2(fehler.isEmpty() ? o.fehler.isEmpty() : o.fehler.startsWith(fehler), qPrintable(o.fehler));
    if (!fehler.isEmpty())
        return;
    QCOMPARE(o.simulieren, sim);
    QCOMPARE(o.rueckkopplung, loop);
    QCOMPARE(o.ioBasis, basis);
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
    const PorOpt o = OptLes(args);
    QVERIFY2(fehler.isEmpty() ? o.fehler.isEmpty() : o.fehler.startsWith(fehler), qPrintable(o.fehler));
    QCOMPARE(qint64(o.simZugDau.count()), ns);
}

void TstPorOpt::hilfe()
{
    const QString h = HilTex();
    for (const char* w : {"--simulate", "--simulate=loopback", "--simulate-delay=", "--io-base=", "0x378", "--help", "--version",
                          "setcap cap_sys_rawio+ep"})
        QVERIFY2(h.contains(QLatin1String(w)), w);
}

void TstPorOpt::simuliertOhnePort()
{
    // The start-up choice drops the process's privileges, so it runs in a
    // child. No port at 0x4F0 anywhere: the simulated module with a note;
    // with --simulate the same module without one.
    const auto lauf = [](const QStringList& args) {
        const pid_t pid = fork();
        if (pid == 0) {
            const PorOpt o = OptLes(args);
            const PorWahl w = PorOef(o);
            const bool noteOk = args.contains(QLatin1String("--simulate")) ? w.hinweis.isEmpty()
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
