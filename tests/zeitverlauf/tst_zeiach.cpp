// SPDX-License-Identifier: GPL-3.0-or-later
// The time axis: the step between ticks and their labels.
#include "zeitverlauf/ZeiAch.h"

#include <QTest>

class TstZeiAch : public QObject {
    Q_OBJECT
private slots:
    void schritt_data();
    void schritt();
    void texte_data();
    void texte();
};

void TstZeiAch::schritt_data()
{
    QTest::addColumn<double>("usProPx");
    QTest::addColumn<qint64>("soll");
    // 110 pixels at least between ticks.
    QTest::newRow("fine") << 0.01 << qint64(2);
    QTest::newRow("exactly 1 us") << 1.0 / 110 << qint64(1);
    QTest::newRow("2 ms per px") << 2000.0 << qint64(500'000);
    QTest::newRow("just above 200 ms") << 200'001.0 / 110 << qint64(500'000);
    QTest::newRow("an hour") << 3.6e9 / 1000 << qint64(500'000'000);
}

void TstZeiAch::schritt()
{
    QFETCH(double, usProPx);
    QFETCH(qint64, soll);
    QCOMPARE(AchSch(usProPx, 110), soll);
}

void TstZeiAch::texte_data()
{
    QTest::addColumn<QString>("ist");
    QTest::addColumn<QString>("soll");
    QTest::newRow("whole seconds") << AchTex(12'000'000, 1'000'000) << QStringLiteral("12 s");
    QTest::newRow("500 ms") << AchTex(12'500'000, 500'000) << QStringLiteral("12,5 s");
    QTest::newRow("100 ms") << AchTex(12'100'000, 100'000) << QStringLiteral("12,1 s");
    QTest::newRow("50 ms") << AchTex(12'050'000, 50'000) << QStringLiteral("12050 ms");
    QTest::newRow("1 ms") << AchTex(3'001'000, 1000) << QStringLiteral("3001 ms");
    QTest::newRow("200 us") << AchTex(1200, 200) << QStringLiteral("1,2 ms");
    QTest::newRow("2 us") << AchTex(20, 2) << QStringLiteral("20 µs");
    QTest::newRow("50 us before the trigger") << AchTex(-150, 50) << QStringLiteral("-150 µs");
    QTest::newRow("before the start") << AchTex(-500'000, 500'000) << QStringLiteral("-0,5 s");
    QTest::newRow("cursor") << ZeiTex(25'243'460) << QStringLiteral("25,243460 s");
}

void TstZeiAch::texte()
{
    QFETCH(QString, ist);
    QFETCH(QString, soll);
    QCOMPARE(ist, soll);
}

QTEST_GUILESS_MAIN(TstZeiAch)
#include "tst_zeiach.moc"
