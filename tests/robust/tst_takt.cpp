// The wake-up of the cycle timers follows its timer whoever starts, stops or
// restarts it, and never ticks by itself; the operating sides drive it.
#include "bus/ModBus.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "modell/TakWec.h"
#include "shared/ProUmg.h"
#include "support/TesMelPra.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

class ZaePor final : public PortIo {
public:
    void vbOut(int16_t, int16_t) override {}
    int16_t vbInp(int16_t) override
    {
        ++lesen;
        return 0xFF;
    }
    int lesen = 0;
};

}  // namespace

class TstTakt : public QObject {
    Q_OBJECT

    ZaePor port_;
    ModBus bus_{port_};
    TesMelPra mel_;
    ProUmg umg_{mel_};

private slots:

    void folgtDemTimer()
    {
        QTimer tim;
        tim.setTimerType(Qt::PreciseTimer);
        tim.setInterval(1);
        auto* wec = new TakWec(&tim);
        QVERIFY(!wec->aktiv());

        tim.start();
        wec->starten();
        QVERIFY(wec->aktiv());
        QSignalSpy ticks(&tim, &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 3);

        // Stopped from outside: the wake-up notices at its next wake and rests.
        tim.stop();
        QTRY_VERIFY(!wec->aktiv());
        const qsizetype n = ticks.size();
        QTest::qWait(30);
        QCOMPARE(ticks.size(), n);

        // Restarted from outside with another interval: ticks as Qt runs it.
        tim.start(2);
        QTRY_VERIFY(ticks.size() >= n + 3);
        tim.stop();
        wec->anhalten();
        QVERIFY(!wec->aktiv());
    }

    void seiteTreibtTimer_data()
    {
        QTest::addColumn<bool>("ein");
        QTest::newRow("Eingabe") << true;
        QTest::newRow("Ausgabe") << false;
    }
    // Start and Stop as the user does; closing the window ends both.
    void seiteTreibtTimer()
    {
        QFETCH(bool, ein);
        KanMod mod(bus_);
        frmKanalSteu kan(umg_, mod);
        BetSei& sei = ein ? mod.ein() : mod.aus();
        QCheckBox* che = ein ? kan.cheEinAut() : kan.cheAusAut();
        QPushButton* han = ein ? kan.comEinHan() : kan.comAusHan();
        QSignalSpy zyk(&mod, &KanMod::zykGelaufen);

        che->click();
        han->click();  // Start
        QVERIFY(sei.laeuft());
        QTRY_VERIFY(zyk.size() >= 3);

        han->click();  // Stop
        QCOMPARE(han->text(), QStringLiteral("Start"));
        QVERIFY(!sei.laeuft());
        const qsizetype n = zyk.size();
        const int lesen = port_.lesen;
        QTest::qWait(30);
        QCOMPARE(zyk.size(), n);
        QCOMPARE(port_.lesen, lesen);

        han->click();
        QVERIFY(sei.laeuft());
        kan.close();
        QVERIFY(!sei.laeuft());
        const qsizetype m = zyk.size();
        QTest::qWait(30);
        QCOMPARE(zyk.size(), m);
    }
};

QTEST_MAIN(TstTakt)
#include "tst_takt.moc"
