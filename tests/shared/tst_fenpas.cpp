// SPDX-License-Identifier: GPL-3.0-or-later
// A window kept on the screen: moved in where it reaches past an edge,
// made smaller where it is larger than the free area, never below its
// minimum.
#include "shared/FenPas.h"

#include <QTest>

class TstFenPas : public QObject {
    Q_OBJECT
private slots:
    void rechteck_data()
    {
        QTest::addColumn<QRect>("rahmen");
        QTest::addColumn<QSize>("min");
        QTest::addColumn<QRect>("soll");
        // Screen's free area 1024x768 below a 24-px panel: (0, 24) 1024x744.
        QTest::newRow("passt, bleibt") << QRect(139, 151, 746, 466) << QSize(744, 445) << QRect(139, 151, 746, 466);
        QTest::newRow("unten hinaus") << QRect(100, 400, 500, 400) << QSize(100, 100) << QRect(100, 368, 500, 400);
        QTest::newRow("zu breit") << QRect(-58, 100, 1140, 545) << QSize(786, 300) << QRect(0, 100, 1024, 545);
        QTest::newRow("zu hoch") << QRect(0, 24, 1018, 900) << QSize(600, 500) << QRect(0, 24, 1018, 744);
        QTest::newRow("Minimum größer") << QRect(10, 30, 1200, 800) << QSize(1100, 760)
                                        << QRect(0, 24, 1102, 781);
        QTest::newRow("links oben hinaus") << QRect(-20, 0, 300, 200) << QSize(10, 10) << QRect(0, 24, 300, 200);
    }
    void rechteck()
    {
        QFETCH(QRect, rahmen);
        QFETCH(QSize, min);
        QFETCH(QRect, soll);
        // openbox's frame around the window
        QCOMPARE(FenPasRec(rahmen, QMargins(1, 20, 1, 1), min, QRect(0, 24, 1024, 744)), soll);
    }
};

QTEST_GUILESS_MAIN(TstFenPas)
#include "tst_fenpas.moc"
