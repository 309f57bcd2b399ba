// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time priority of the cycle thread: which way is taken, what the start
// note says, and that the cycle thread itself is what gets the policy.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/EchZei.h"
#include "modell/KanMod.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <optional>

#include <sched.h>
#include <unistd.h>

Q_DECLARE_METATYPE(EchArt)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A way that answers a fixed text (empty: granted), or none at all.
std::function<QString(int)> Weg(const std::optional<QString>& antwort, QStringList& gefragt, const QString& name)
{
    if (!antwort)
        return {};
    return [antwort, &gefragt, name](int prio) {
        gefragt << QStringLiteral("%1 %2").arg(name).arg(prio);
        return *antwort;
    };
}

}  // namespace

class TstEchZei : public QObject {
    Q_OBJECT

private slots:
    void wege_data()
    {
        QTest::addColumn<bool>("aus");
        QTest::addColumn<std::optional<QString>>("direkt");
        QTest::addColumn<std::optional<QString>>("rtkit");
        QTest::addColumn<EchArt>("art");
        QTest::addColumn<QStringList>("gefragt");
        QTest::addColumn<QString>("note");
        const std::optional<QString> ja = QString();
        const std::optional<QString> keiner;
        const auto nein = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
        QTest::newRow("direct granted, rtkit never asked")
            << false << ja << ja << EchArt::Direkt << QStringList{"direkt 10"}
            << QStringLiteral("Zyklen mit Echtzeitpriorität (SCHED_FIFO, Priorität 10)");
        QTest::newRow("direct refused, rtkit grants")
            << false << nein("nicht erlaubt") << ja << EchArt::Rtkit << QStringList{"direkt 10", "rtkit 10"}
            << QStringLiteral("Zyklen mit Echtzeitpriorität über rtkit (SCHED_RR, Priorität 10)");
        QTest::newRow("both refuse: normal, both reasons")
            << false << nein("nicht erlaubt") << nein("rtkit: kein Systembus") << EchArt::Normal
            << QStringList{"direkt 10", "rtkit 10"}
            << QStringLiteral("Zyklen mit normaler Priorität (keine Echtzeitpriorität: nicht erlaubt; rtkit: kein "
                              "Systembus)");
        QTest::newRow("no rtkit at all") << false << nein("nicht erlaubt") << keiner << EchArt::Normal
                                         << QStringList{"direkt 10"}
                                         << QStringLiteral("Zyklen mit normaler Priorität (keine Echtzeitpriorität: "
                                                           "nicht erlaubt)");
        QTest::newRow("turned off: nothing asked")
            << true << ja << ja << EchArt::Aus << QStringList{}
            << QStringLiteral("Zyklen mit normaler Priorität (Echtzeitpriorität mit --kein-echtzeit abgeschaltet)");
    }
    void wege()
    {
        QFETCH(bool, aus);
        QFETCH(std::optional<QString>, direkt);
        QFETCH(std::optional<QString>, rtkit);
        QFETCH(EchArt, art);
        QFETCH(QStringList, gefragt);
        QFETCH(QString, note);
        QStringList f;
        const EchErg e = EchAnf(aus, EchWege{Weg(direkt, f, QStringLiteral("direkt")), Weg(rtkit, f, QStringLiteral("rtkit"))});
        QCOMPARE(e.art, art);
        QCOMPARE(f, gefragt);
        QCOMPARE(EchTex(e), note);
    }

    // The policy lands on the cycle thread, not on the caller's; what the
    // model reports is what the kernel says the thread has. Here the direct
    // way is granted where the test runs with CAP_SYS_NICE or RLIMIT_RTPRIO,
    // else the way through rtkit is asked with the cycle thread's id.
    void zyklusThread_data()
    {
        QTest::addColumn<bool>("aus");
        QTest::newRow("asked") << false;
        QTest::newRow("turned off") << true;
    }
    void zyklusThread()
    {
        QFETCH(bool, aus);
        SimMod sim;
        ModBus bus(sim);
        KanMod mod(bus);
        const pid_t tid = mod.zyklusTid();
        QVERIFY(tid != gettid());
        QVERIFY(QDir(QStringLiteral("/proc/self/task/%1").arg(tid)).exists());

        QList<pid_t> gefragt;
        const EchErg e = mod.echtzeit(aus, [&gefragt](pid_t t, int) {
            gefragt << t;
            return QStringLiteral("rtkit: nicht im Test");
        });
        QCOMPARE(EchPolitik(gettid()), SCHED_OTHER);
        if (aus) {
            QCOMPARE(e.art, EchArt::Aus);
            QVERIFY(gefragt.isEmpty());
            QCOMPARE(EchPolitik(tid), SCHED_OTHER);
        } else if (e.art == EchArt::Direkt) {
            QCOMPARE(EchPolitik(tid), SCHED_FIFO);
            QVERIFY(e.prio >= 1 && e.prio <= EchPrio);
            QCOMPARE(EchPrioJetzt(tid), e.prio);
            QVERIFY(gefragt.isEmpty());
        } else {
            QCOMPARE(e.art, EchArt::Normal);
            QCOMPARE(gefragt, QList<pid_t>{tid});
            QCOMPARE(EchPolitik(tid), SCHED_OTHER);
            QVERIFY(e.grund.contains(QLatin1String("rtkit: nicht im Test")));
        }
        // The cycles run as before, calls still return with their effect.
        QSignalSpy zyk(&mod, &KanMod::zykGelaufen);
        mod.ausBitKli(Kanal::A0, 3);
        mod.ausZyk();
        QCOMPARE(zyk.count(), 1);
        QCOMPARE(sim.ausgang(0), uint8_t(0x08));
    }
};

QTEST_GUILESS_MAIN(TstEchZei)
#include "tst_echzei.moc"
