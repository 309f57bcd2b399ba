// The wake-up of the cycle timers follows its timer whoever starts, stops or
// restarts it, and never ticks by itself.
#include "bus/ModBus.h"
#include "channels/KanWid.h"
#include "channels/frmKanalSteu.h"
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

TakWec* Wec(QTimer* t)
{
    return t->findChild<TakWec*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

class TstTakt : public QObject {
    Q_OBJECT

    ZaePor port_;
    ModBus bus_{port_};
    TesMelPra mel_;
    ProUmg umg_;

private slots:
    void init() { umg_.mel = &mel_; }

    void folgtDemTimer_data()
    {
        QTest::addColumn<bool>("ein");
        QTest::newRow("Eingabe") << true;
        QTest::newRow("Ausgabe") << false;
    }
    void folgtDemTimer()
    {
        QFETCH(bool, ein);
        frmKanalSteu kan(umg_, bus_);
        QTimer* tim = ein ? kan.timKanEin : kan.timKanAus;
        QCheckBox* che = ein ? kan.cheEinAut : kan.cheAusAut;
        QPushButton* han = ein ? kan.comEinHan : kan.comAusHan;
        TakWec* wec = Wec(tim);
        QVERIFY(wec);
        QVERIFY(!wec->aktiv());

        che->click();
        han->click();  // Start
        QVERIFY(tim->isActive());
        QVERIFY(wec->aktiv());
        QSignalSpy ticks(tim, &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 3);

        // Stopped from outside: the wake-up notices at its next wake and rests.
        tim->stop();
        QTRY_VERIFY(!wec->aktiv());
        const qsizetype n = ticks.size();
        const int lesen = port_.lesen;
        QTest::qWait(30);
        QCOMPARE(ticks.size(), n);
        QCOMPARE(port_.lesen, lesen);

        // Restarted from outside with another interval: ticks as Qt runs it.
        tim->start(2);
        QTRY_VERIFY(ticks.size() >= n + 3);
        tim->stop();

        // Start and Stop as the user does; closing the window ends both.
        han->click();  // Stop (the caption still says Stop)
        QCOMPARE(han->text(), QStringLiteral("Start"));
        QVERIFY(!wec->aktiv());
        han->click();
        QVERIFY(wec->aktiv());
        kan.close();
        QVERIFY(!tim->isActive());
        QVERIFY(!wec->aktiv());
    }
};

QTEST_MAIN(TstTakt)
#include "tst_takt.moc"
