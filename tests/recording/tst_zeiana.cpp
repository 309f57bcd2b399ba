// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser's arithmetic: edges, pattern search and pulse measurements
// on recordings whose answers are known by construction.
#include "recording/SchLau.h"
#include "recording/ZeiAna.h"

#include <QTest>

namespace {
// E0.0 a square wave from 1000 us: high hoch us, low tief us, n periods;
// A0 = 0x80 from 50'000 us on (a second signal for the pattern).
ZeiAuf Rechteck(qint64 hoch, qint64 tief, int n)
{
    ZeiAuf a(0, {0, 0, 0, 0});
    qint64 t = 1000;
    std::array<uint8_t, 4> w{0, 0, 0, 0};
    bool a0 = false;
    for (int i = 0; i < n; ++i) {
        for (const bool an : {true, false}) {
            if (!a0 && t >= 50'000) {
                w[2] = 0x80;
                a0 = true;
            }
            w[0] = an ? 1 : 0;
            a.zyklus(0, w, t);
            t += an ? hoch : tief;
        }
    }
    a.zyklus(0, w, t + 500);
    return a;
}
}  // namespace

class TstZeiAna : public QObject {
    Q_OBJECT
private slots:
    void messen_data();
    void messen();
    void flanken();
    void muster();
};

void TstZeiAna::messen_data()
{
    QTest::addColumn<qint64>("hoch");
    QTest::addColumn<qint64>("tief");
    QTest::addColumn<qint64>("von");
    QTest::addColumn<qint64>("bis");
    QTest::addColumn<int>("flanken");
    QTest::addColumn<qint64>("periode");   // 0: none
    QTest::addColumn<double>("tastgrad");
    QTest::newRow("whole, 25 % duty") << qint64(5000) << qint64(15000) << qint64(0) << qint64(10'000'000) << 20
                                      << qint64(20000) << 0.25;
    QTest::newRow("range from inside a pulse") << qint64(5000) << qint64(15000) << qint64(3000) << qint64(45'000) << 4
                                               << qint64(20000) << 0.25;
    QTest::newRow("one edge only") << qint64(5000) << qint64(15000) << qint64(0) << qint64(2000) << 1 << qint64(0)
                                   << 0.0;
    QTest::newRow("nothing in range") << qint64(5000) << qint64(15000) << qint64(2000) << qint64(5000) << 0
                                      << qint64(0) << 0.0;
}

void TstZeiAna::messen()
{
    QFETCH(qint64, hoch);
    QFETCH(qint64, tief);
    QFETCH(qint64, von);
    QFETCH(qint64, bis);
    QFETCH(int, flanken);
    QFETCH(qint64, periode);
    QFETCH(double, tastgrad);
    const ZeiAuf a = Rechteck(hoch, tief, 10);
    const BitMes m = BitMesBer(a, 0, von, bis);
    QCOMPARE(m.flanken, flanken);
    QCOMPARE(m.periode.value_or(0), periode);
    if (periode) {
        QCOMPARE(*m.tastgrad, tastgrad);
        QCOMPARE(*m.hochMin, hoch);
        QCOMPARE(*m.hochMax, hoch);
        QCOMPARE(*m.tiefMin, tief);
        QVERIFY(BitMesTex(m).contains(QStringLiteral("Periode 20,00 ms · 50,00 Hz · Tastgrad 25,0 %")));
    } else {
        QVERIFY(!m.tastgrad && !m.hochMin);
    }
    // A bit that never moves: no edges, nothing measured.
    QCOMPARE(BitMesBer(a, 5, von, bis).flanken, 0);
}

void TstZeiAna::flanken()
{
    const ZeiAuf a = Rechteck(5000, 15000, 3);
    QCOMPARE(FlaNae(a, 0, 0, false), std::optional<qint64>(1000));
    QCOMPARE(FlaNae(a, 0, 1000, false), std::optional<qint64>(6000));  // strictly after
    QCOMPARE(FlaNae(a, 0, 6000, true), std::optional<qint64>(1000));   // strictly before
    QCOMPARE(FlaNae(a, 0, 1000, true), std::nullopt);
    QCOMPARE(FlaNae(a, 0, 46'000, false), std::nullopt);
    QCOMPARE(FlaNae(a, 0, 99'999, true), std::optional<qint64>(46'000));
    QCOMPARE(FlaNae(a, 3, 0, false), std::nullopt);
}

void TstZeiAna::muster()
{
    // E0.0 high while A0.7 is high: first where both begin to hold.
    const ZeiAuf a = Rechteck(5000, 15000, 5);
    uint32_t w = 0, m = 0;
    QVERIFY(MusLes(QStringLiteral("xxxxxxx1 xxxxxxxx 1xxxxxxx"), 4, w, m));
    QCOMPARE(w, 0x00800001u);
    QCOMPARE(m, 0x00800001u);
    QCOMPARE(MusSuc(a, w, m, 0, false), std::optional<qint64>(61'000));
    QCOMPARE(MusSuc(a, w, m, 61'000, false), std::optional<qint64>(81'000));
    QCOMPARE(MusSuc(a, w, m, 81'000, true), std::optional<qint64>(61'000));
    QCOMPARE(MusSuc(a, w, m, 61'000, true), std::nullopt);
    QVERIFY(!MusLes(QStringLiteral("xxxxxxx2"), 4, w, m));
    QVERIFY(!MusLes(QStringLiteral("xxxxxxx"), 4, w, m));
    QVERIFY(!MusLes(QStringLiteral("x x x x x"), 4, w, m));
    QVERIFY(!MusLes(QStringLiteral("00000000 00000000 00000000"), 2, w, m));
    QVERIFY(MusLes(QStringLiteral("  X0000001  "), 2, w, m));
    QCOMPARE(m, 0x7Fu);
}

QTEST_GUILESS_MAIN(TstZeiAna)
#include "tst_zeiana.moc"
