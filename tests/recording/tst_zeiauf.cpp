// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder, the timing figures of a side and their German texts.
#include "recording/AbsSta.h"
#include "recording/ZeiAuf.h"

#include <QTest>

using Werte = std::array<uint8_t, 4>;
Q_DECLARE_METATYPE(std::deque<qint64>)

class TstZeiAuf : public QObject {
    Q_OBJECT
private slots:
    void nurAenderungen();
    void begrenzt();
    void schnellProben();
    void zeitLaeuftZurueck();
    void stempelNeu();
    void abstaende_data();
    void abstaende();
    void texte_data();
    void texte();
};

void TstZeiAuf::nurAenderungen()
{
    ZeiAuf a(1000, {1, 2, 3, 4});
    a.zyklus(0, {1, 2, 3, 4}, 2000);  // nothing changed
    QCOMPARE(a.anzahl(), size_t(1));
    a.zyklus(1, {1, 2, 9, 4}, 3000);
    a.zyklus(0, {1, 2, 9, 4}, 4000);
    a.zyklus(0, {0, 2, 9, 4}, 5000);
    QCOMPARE(a.anzahl(), size_t(3));
    QCOMPARE(a[1], (ZeiPun{3000, {1, 2, 9, 4}}));
    QCOMPARE(a[2], (ZeiPun{5000, {0, 2, 9, 4}}));
    QCOMPARE(a.ende(), qint64(5000));
    QCOMPARE(a.stempel(0), (std::deque<qint64>{2000, 4000, 5000}));
    QCOMPARE(a.stempel(1), (std::deque<qint64>{3000}));
    // The change in force at a time: none before the start, the last at or before it.
    QVERIFY(!a.index(999));
    QCOMPARE(a.index(1000), std::optional<size_t>(0));
    QCOMPARE(a.index(2999), std::optional<size_t>(0));
    QCOMPARE(a.index(3000), std::optional<size_t>(1));
    QCOMPARE(a.index(1'000'000), std::optional<size_t>(2));
}

void TstZeiAuf::begrenzt()
{
    // Beyond the capacity the oldest changes go, and the data start moves
    // to the oldest change kept, whose values are complete.
    ZeiAuf a(0, {0, 0, 0, 0}, 4);
    for (int i = 1; i <= 10; ++i)
        a.zyklus(0, {static_cast<uint8_t>(i), 0, 0, 0}, i * 10);
    QCOMPARE(a.anzahl(), size_t(4));
    QCOMPARE(a.verworfen(), uint64_t(7));
    QCOMPARE(a.beginn(), qint64(0));
    QCOMPARE(a.datenAb(), qint64(70));
    QCOMPARE(a[0], (ZeiPun{70, {7, 0, 0, 0}}));
    QVERIFY(!a.index(69));
    QCOMPARE(a.letzter(), (ZeiPun{100, {10, 0, 0, 0}}));
}

void TstZeiAuf::schnellProben()
{
    // Input samples keep the outputs as last recorded, and count no cycle.
    ZeiAuf a(0, {0, 0, 0x55, 0xAA});
    a.eingaenge(10, 1, 2);
    a.eingaenge(20, 1, 2);
    QCOMPARE(a.anzahl(), size_t(2));
    QCOMPARE(a.letzter(), (ZeiPun{10, {1, 2, 0x55, 0xAA}}));
    QCOMPARE(a.ende(), qint64(20));
    QVERIFY(a.stempel(0).empty());
}

void TstZeiAuf::stempelNeu()
{
    // After the sides rested (fast capture), their timing starts afresh:
    // the rest would count as one long interval in the rate.
    ZeiAuf a(0, {0, 0, 0, 0});
    for (int i = 1; i <= 5; ++i)
        a.zyklus(i % 2, {0, 0, 0, 0}, i * 1000);
    a.stempelNeu();
    QVERIFY(a.stempel(0).empty());
    QVERIFY(a.stempel(1).empty());
    QCOMPARE(a.anzahl(), size_t(1));
}

void TstZeiAuf::zeitLaeuftZurueck()
{
    // A stamp older than the last one is held at the last time: the order
    // the drawing and the export rely on stays.
    ZeiAuf a(100, {0, 0, 0, 0});
    a.zyklus(0, {1, 0, 0, 0}, 500);
    a.zyklus(1, {1, 0, 1, 0}, 300);
    QCOMPARE(a.letzter(), (ZeiPun{500, {1, 0, 1, 0}}));
    a.zyklus(0, {2, 0, 1, 0}, 200);
    QCOMPARE(a.stempel(0).back(), qint64(500));
}

namespace {
std::deque<qint64> gleich(qint64 ab, qint64 abstand, int n)
{
    std::deque<qint64> d;
    for (int i = 0; i < n; ++i)
        d.push_back(ab + i * abstand);
    return d;
}
}  // namespace

void TstZeiAuf::abstaende_data()
{
    QTest::addColumn<std::deque<qint64>>("stempel");
    QTest::addColumn<qint64>("jetzt");
    QTest::addColumn<bool>("laeuft");
    QTest::addColumn<double>("proSek");
    QTest::addColumn<qint64>("median");
    QTest::addColumn<qint64>("p99");

    QTest::newRow("none") << std::deque<qint64>{} << qint64(0) << false << 0.0 << qint64(0) << qint64(0);
    QTest::newRow("one cycle") << std::deque<qint64>{5} << qint64(10) << false << 0.0 << qint64(0) << qint64(0);
    // 10 s at 1 ms: only the last 5 s count.
    QTest::newRow("1 ms steady") << gleich(0, 1000, 10001) << qint64(10'000'000) << true << 1000.0 << qint64(1000)
                                 << qint64(1000);
    // 1000 intervals of 1 ms with some of 2 ms: the 99th percentile by
    // nearest rank is the 990th smallest, so 10 late ones leave it at 1 ms
    // and 11 move it to 2 ms; the median stays.
    for (int spaet : {10, 11}) {
        std::deque<qint64> d{0};
        for (int i = 0; i < 1000; ++i)
            d.push_back(d.back() + (i < spaet ? 2000 : 1000));
        QTest::addRow("%d late", spaet) << d << d.back() << true << 1000.0 * 1e6 / double(d.back()) << qint64(1000)
                                        << qint64(spaet > 10 ? 2000 : 1000);
    }
    // Stopped 0.2 s ago at 1 ms: twice the longest interval has passed, and 100 ms.
    QTest::newRow("stopped") << gleich(0, 1000, 2000) << qint64(1'999'000 + 200'000) << false << 1000.0
                             << qint64(1000) << qint64(1000);
    QTest::newRow("just ran") << gleich(0, 1000, 2000) << qint64(1'999'000 + 100'000) << true << 1000.0
                              << qint64(1000) << qint64(1000);
    // A 6 s interval: the window is shorter, the last three stamps still count.
    QTest::newRow("slow side") << gleich(0, 6'000'000, 4) << qint64(18'000'000 + 1'000'000) << true
                               << 1.0 / 6.0 << qint64(6'000'000) << qint64(6'000'000);
}

void TstZeiAuf::abstaende()
{
    QFETCH(std::deque<qint64>, stempel);
    QFETCH(qint64, jetzt);
    QFETCH(bool, laeuft);
    QFETCH(double, proSek);
    QFETCH(qint64, median);
    QFETCH(qint64, p99);
    const AbsSta s = AbsBer(stempel, jetzt);
    QCOMPARE(s.laeuft, laeuft);
    QVERIFY2(qAbs(s.proSek - proSek) < 1e-6 * qMax(1.0, proSek), qPrintable(QString::number(s.proSek)));
    QCOMPARE(s.medianUs, median);
    QCOMPARE(s.p99Us, p99);
}

void TstZeiAuf::texte_data()
{
    QTest::addColumn<QString>("ist");
    QTest::addColumn<QString>("soll");
    AbsSta s;
    s.laeuft = true;
    s.proSek = 999.2;
    s.medianUs = 1000;
    s.p99Us = 1130;
    QTest::newRow("running") << AbsTex(QStringLiteral("Eingabe"), s)
                             << QStringLiteral("Eingabe: 999,2 Zyklen/s · Abstand 1,00 ms (99 %: 1,13 ms)");
    s.proSek = 1000.04;
    s.p99Us = 1'250'000;
    QTest::newRow("no thousands dot, seconds") << AbsTex(QStringLiteral("Ausgabe"), s)
                                               << QStringLiteral("Ausgabe: 1000,0 Zyklen/s · Abstand 1,00 ms (99 %: 1,25 s)");
    s.laeuft = false;
    QTest::newRow("stopped") << AbsTex(QStringLiteral("Ausgabe"), s) << QStringLiteral("Ausgabe: keine Zyklen");
    QTest::newRow("below 1 ms") << DauTex(999) << QStringLiteral("1,00 ms");
    QTest::newRow("fraction of a ms") << DauTex(850) << QStringLiteral("0,85 ms");
    QTest::newRow("microseconds") << DauTex(9) << QStringLiteral("9 µs");
    QTest::newRow("1 ms") << DauTex(1000) << QStringLiteral("1,00 ms");
    QTest::newRow("rounding") << DauTex(1005) << QStringLiteral("1,00 ms");
    QTest::newRow("just below 1 s") << DauTex(999'999) << QStringLiteral("1000,00 ms");
    QTest::newRow("6 s") << DauTex(6'000'000) << QStringLiteral("6,00 s");
}

void TstZeiAuf::texte()
{
    QFETCH(QString, ist);
    QFETCH(QString, soll);
    QCOMPARE(ist, soll);
}

QTEST_GUILESS_MAIN(TstZeiAuf)
#include "tst_zeiauf.moc"
