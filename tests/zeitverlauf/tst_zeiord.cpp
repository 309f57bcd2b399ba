// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the Zeitverlauf: hidden ones are skipped when moving and keep
// their place, the ends hold, one bit strip always stays.
#include "recording/ZeiExp.h"
#include "zeitverlauf/ZeiOrd.h"

#include <QTest>

namespace {
// The element of a row as the label column names it: "E0.3", bus "E0".
QString Name(int e)
{
    return e >= SpuBus ? BitLab((e - SpuBus) * 8).left(2) : BitLab(e);
}
int Element(const QString& name)
{
    for (int e = 0; e < SpuAnz; ++e)
        if (Name(e) == name)
            return e;
    return -1;
}
// The first n rows shown.
QString Oben(const ZeiOrd& o, int n)
{
    QStringList z;
    for (int r = 0; r < n; ++r)
        z << Name(o.element(r));
    return z.join(QLatin1Char(' '));
}
}  // namespace

class TstZeiOrd : public QObject {
    Q_OBJECT
private slots:
    void schieben_data();
    void schieben();
    void letzteSpur();
};

void TstZeiOrd::schieben_data()
{
    QTest::addColumn<QString>("verborgen");
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("richtung");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("danach");     // the first rows shown
    QTest::addColumn<QString>("alleDanach");  // the first rows once all are shown again

    QTest::newRow("eine Zeile hoch") << "" << "E0.2" << -1 << true << "E0 E0.0 E0.2 E0.1" << "E0 E0.0 E0.2 E0.1";
    QTest::newRow("über eine verborgene") << "E0.1" << "E0.2" << -1 << true << "E0 E0.2 E0.0 E0.3"
                                          << "E0 E0.2 E0.1 E0.0";
    QTest::newRow("unter den Bus der nächsten Gruppe")
        << "E0.0 E0.1 E0.2 E0.3 E0.4 E0.5" << "E0.7" << 1 << true << "E0 E0.6 E1 E0.7 E1.0" << "E0 E0.0 E0.1";
    QTest::newRow("oberste bleibt") << "" << "E0" << -1 << false << "E0 E0.0" << "E0 E0.0";
    QTest::newRow("oberste sichtbare bleibt") << "E0 E0.0" << "E0.1" << -1 << false << "E0.1 E0.2"
                                              << "E0 E0.0 E0.1";
    QTest::newRow("unterste bleibt") << "" << "A1.7" << 1 << false << "E0 E0.0" << "E0 E0.0";
    QTest::newRow("verborgene rührt sich nicht") << "E0.0" << "E0.0" << 1 << false << "E0 E0.1" << "E0 E0.0 E0.1";
}

void TstZeiOrd::schieben()
{
    QFETCH(QString, verborgen);
    QFETCH(QString, element);
    QFETCH(int, richtung);
    QFETCH(bool, ok);
    QFETCH(QString, danach);
    QFETCH(QString, alleDanach);
    ZeiOrd o;
    for (const QString& v : verborgen.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY(o.verbergen(Element(v)));
    const ZeiOrd vorher = o;
    QCOMPARE(o.schieben(Element(element), richtung), ok);
    if (!ok)
        QVERIFY(o == vorher);
    QCOMPARE(Oben(o, int(danach.count(QLatin1Char(' '))) + 1), danach);
    o.alleZeigen();
    QCOMPARE(o.zeilen(), SpuAnz);
    QCOMPARE(Oben(o, int(alleDanach.count(QLatin1Char(' '))) + 1), alleDanach);
    // Row and element agree both ways, every element once.
    for (int r = 0; r < SpuAnz; ++r)
        QCOMPARE(o.zeile(o.element(r)), r);
}

void TstZeiOrd::letzteSpur()
{
    // Every bus row may go, every bit strip but the last one shown.
    ZeiOrd o;
    for (int k = 0; k < 4; ++k)
        QVERIFY(o.verbergen(SpuBus + k));
    for (int b = 0; b < 31; ++b)
        QVERIFY(o.verbergen(b));
    QVERIFY(!o.verbergen(31));
    QVERIFY(!o.verbergen(3));  // already hidden
    QCOMPARE(o.zeilen(), 1);
    QCOMPARE(o.element(0), 31);
    QCOMPARE(o.element(1), -1);
    QCOMPARE(o.zeile(3), -1);
    QCOMPARE(o.bits(), std::vector<int>{31});
    QCOMPARE(o.nachbarBit(31, 1), -1);
    QCOMPARE(o.nachbarBit(31, -1), -1);
    o.zuruecksetzen();
    QVERIFY(o.ursprung());
    QCOMPARE(o.nachbarBit(7, 1), 8);  // past E1's bus row
}

QTEST_MAIN(TstZeiOrd)
#include "tst_zeiord.moc"
