// SPDX-License-Identifier: GPL-3.0-or-later
// The clocks of the operating sides: their own schedule, no backlog, one
// grid for both sides, and Start/Stop as the user presses them.
#include "bus/ModBus.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "modell/TakGeb.h"
#include "shared/ProUmg.h"
#include "support/TesMelPra.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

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

    // A side's clock keeps its own schedule: the cycle thread held up for
    // 20 intervals runs one tick afterwards, never the backlog; a stop ends
    // it at once.
    void keinRueckstau()
    {
        KanMod mod(bus_);
        QList<qint64> zeiten;
        connect(&mod, &KanMod::zykGelaufen, this, [&](Seite s, uint8_t, uint8_t, uint8_t, uint8_t, qint64 t) {
            if (s == Seite::Ein)
                zeiten << t;
        });
        mod.ein().autWertSet(1);
        mod.ein().knopf();
        QTRY_VERIFY(zeiten.size() >= 3);
        qint64 frei = 0;
        mod.mitBus([&frei](ModBus&) {
            QThread::msleep(20);
            frei = TakGeb::JetztUs();
        });
        QTest::qWait(20);
        mod.ein().knopf();  // Stop: every cycle so far has been reported
        const int n = int(zeiten.size());
        // A backlog would run about 20 cycles within microseconds; kept to
        // the grid, two at most lie within half an interval.
        int danach = 0;
        for (const qint64 t : zeiten)
            if (t >= frei && t < frei + 500)
                ++danach;
        QVERIFY2(danach <= 2, qPrintable(QString::number(danach)));
        QVERIFY(!zeiten.isEmpty() && zeiten.last() >= frei);  // and it ticked on
        QTest::qWait(30);
        QCOMPARE(int(zeiten.size()), n);
    }

    void raster_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("anderMs");
        QTest::addColumn<qint64>("frueh");
        QTest::addColumn<qint64>("erwartet");
        // The other clock ticks at 10000 + k * anderMs * 1000 µs.
        QTest::newRow("gleich, dazwischen") << 1 << 1 << qint64(12345) << qint64(13000);
        QTest::newRow("gleich, genau darauf") << 1 << 1 << qint64(13000) << qint64(13000);
        QTest::newRow("Vielfaches") << 6 << 2 << qint64(17001) << qint64(18000);
        QTest::newRow("Teiler") << 2 << 6 << qint64(17001) << qint64(18000);
        QTest::newRow("kein Vielfaches") << 3 << 2 << qint64(17001) << qint64(17001);
        QTest::newRow("vor dem anderen Ursprung") << 2 << 2 << qint64(9000) << qint64(10000);
    }
    void raster()
    {
        QFETCH(int, ms);
        QFETCH(int, anderMs);
        QFETCH(qint64, frueh);
        QFETCH(qint64, erwartet);
        QCOMPARE(TakGeb::Raster(frueh, ms, anderMs, 10000), erwartet);
    }

    // Both sides started at different moments tick on one grid.
    void seitenTeilenDenTakt()
    {
        KanMod mod(bus_);
        mod.ein().autWertSet(1);
        mod.aus().autWertSet(1);
        mod.aus().intervallSet(3);
        mod.ein().knopf();
        QTest::qWait(7);
        mod.aus().knopf();
        const qint64 e = mod.ein().uhrUrsprungUs();
        const qint64 a = mod.aus().uhrUrsprungUs();
        QCOMPARE((a - e) % 1000, 0);
        QVERIFY(a > e);
        mod.ein().knopf();
        mod.aus().knopf();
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
