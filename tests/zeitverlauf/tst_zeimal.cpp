// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of the Zeitverlauf drawn from a snapshot: low and high levels,
// the edge at the change, the bus row's value, hatching where no data are.
#include "zeitverlauf/ZeiMal.h"

#include <QGuiApplication>
#include <QTest>

namespace {
// One microsecond per pixel over 1000 pixels; E0.0 rises at 500 us, A1 is 5A.
ZeiSch Probe(qint64 datenAb)
{
    ZeiSch s;
    s.t0 = 0;
    s.t1 = 1000;
    s.usProPx = 1.0;
    s.beginn = 0;
    s.datenAb = datenAb;
    s.ende = 1000;
    s.pun = {{datenAb, {0, 0, 0, 0x5A}}, {500, {1, 0, 0, 0x5A}}};
    s.wert = s.pun.back().wert;
    s.groesse = QSize(LabBre + 1000, AchHoe + 36 * ZeiHoe + 4);
    return s;
}
int Oben(int zeile) { return AchHoe + zeile * ZeiHoe; }
QColor Bei(const QImage& b, int t, int y) { return b.pixelColor(LabBre + t, y); }
}  // namespace

class TstZeiMal : public QObject {
    Q_OBJECT
private slots:
    void pegel();
    void ohneDaten();
    void ordnung();
};

void TstZeiMal::pegel()
{
    QImage b;
    ZeiMalen(b, Probe(0));
    QCOMPARE(b.size(), Probe(0).groesse);
    const int e00 = Oben(BitZei(0)), e01 = Oben(BitZei(1)), mitte = ZeiHoe / 2;
    const QColor weiss(Qt::white), gelb(255, 255, 0), linie(120, 90, 0);
    // Before the change: the low line, nothing filled above it.
    QCOMPARE(Bei(b, 250, e00 + ZeiHoe - 3), linie);
    QCOMPARE(Bei(b, 250, e00 + mitte), weiss);
    // After it: high, filled in the group's colour.
    QCOMPARE(Bei(b, 750, e00 + mitte), gelb);
    QCOMPARE(Bei(b, 750, e00 + 3), linie);
    // The edge itself, and a bit that never changed stays low.
    QCOMPARE(Bei(b, 500, e00 + mitte), linie);
    QCOMPARE(Bei(b, 750, e01 + mitte), weiss);
    // A1's bus row carries its value across the width, in its colour.
    const int a1 = Oben(BusZei(3));
    QCOMPARE(Bei(b, 100, a1 + 2), QColor(0, 110, 0));
}

void TstZeiMal::ohneDaten()
{
    // Data only from 300 us on: hatched before, plain after.
    QImage b;
    ZeiMalen(b, Probe(300));
    const int y0 = Oben(BitZei(5));
    int grau = 0;
    for (int t = 0; t < 280; ++t)
        for (int y = y0 + 1; y < y0 + ZeiHoe - 4; ++y)
            grau += Bei(b, t, y) == QColor(200, 200, 200);
    QVERIFY(grau > 100);
    QCOMPARE(Bei(b, 450, y0 + ZeiHoe / 2), QColor(Qt::white));  // off the grid lines
}

void TstZeiMal::ordnung()
{
    // E0.0 moved to the bottom and E0.1 hidden: E0.0's edge is drawn in the
    // last row, E0.2 (never high) takes the second row, the label column
    // follows, and nothing is drawn below the rows shown.
    ZeiSch s = Probe(0);
    for (int i = 0; i < SpuAnz; ++i)
        s.ord.schieben(0, 1);
    QVERIFY(s.ord.verbergen(1));
    QCOMPARE(s.ord.zeile(0), SpuAnz - 2);
    s.groesse = QSize(LabBre + 1000, AchHoe + (SpuAnz + 2) * ZeiHoe);
    QImage b;
    ZeiMalen(b, s);
    const int mitte = ZeiHoe / 2;
    const int unten = Oben(SpuAnz - 2), zweite = Oben(1);
    QCOMPARE(Bei(b, 750, unten + mitte), QColor(255, 255, 0));
    QCOMPARE(Bei(b, 250, unten + mitte), QColor(Qt::white));
    QCOMPARE(Bei(b, 750, zweite + mitte), QColor(Qt::white));
    QCOMPARE(b.pixelColor(8, zweite + 4), QColor(255, 255, 0));  // E0.2's label, in the group's colour
    // The two rows below the last one: white across, no trace and no grid.
    for (int x = LabBre; x < b.width(); x += 7)
        QCOMPARE(b.pixelColor(x, Oben(SpuAnz - 1) + mitte), QColor(Qt::white));
}

QTEST_MAIN(TstZeiMal)
#include "tst_zeimal.moc"
