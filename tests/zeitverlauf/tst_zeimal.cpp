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

QTEST_MAIN(TstZeiMal)
#include "tst_zeimal.moc"
