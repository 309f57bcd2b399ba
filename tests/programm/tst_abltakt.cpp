// SPDX-License-Identifier: GPL-3.0-or-later
// The runner on the real clock with the program window open and a window
// thread that stalls now and then (as a long paint or a dialog would): no
// step is shorter than its time, each step's marker is the time stamp of
// the output cycle that carried its outputs, and the lateness is reported
// in the window's status line instead of being made up by shorter steps.
#include "support/TesMelPra.h"

#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "programm/AblUhr.h"
#include "programmfen/frmAblPro.h"
#include "shared/ProUmg.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <thread>
#include <vector>

class TstAblTakt : public QObject {
    Q_OBJECT

private slots:
    void keinSchrittZuKurz_data()
    {
        QTest::addColumn<int>("ausTakt");  // interval of the automatic output side; 0: manual
        QTest::newRow("Ausgänge im Handbetrieb") << 0;
        QTest::newRow("Ausgänge in Automatik, 3 ms") << 3;
    }
    void keinSchrittZuKurz()
    {
        QFETCH(int, ausTakt);
        TesMelPra mel;
        ProUmg umg{mel};
        SimMod sim;
        ModBus bus{sim};
        KanMod mod{bus};
        AblUhrMon uhr;
        AblLau lau{mod, uhr};
        if (ausTakt > 0) {
            mod.aus().autWertSet(1);
            mod.aus().intervallSet(int16_t(ausTakt));
            mod.aus().knopf();
            QVERIFY(mod.aus().laeuft());
        }
        // 10 ms and 20 ms steps, 15 rounds.
        const AblLesErg e = AblProLes("YRN-WIN Ablaufprogramm 1\n"
                                      "1 A0=00000001 A1=-------- nach 10 ms weiter\n"
                                      "2 A0=00000010 A1=-------- nach 20 ms weiter\n"
                                      "3 A0=00000100 A1=-------- nach 10 ms schleife 15 mal ab 1\n");
        QVERIFY(e.pro);
        const qint64 plan[] = {10000, 20000, 10000};
        const uint8_t wert[] = {1, 2, 4};
        lau.programmSet(*e.pro);
        frmAblPro fen(umg, lau);
        fen.show();

        struct Mar {
            int nr;
            qint64 us;
        };
        std::vector<Mar> marken;
        std::vector<std::pair<uint8_t, qint64>> ausZyk;  // A0 and stamp of every output cycle
        connect(&lau, &AblLau::schrittBegonnen, this, [&](int nr, qint64 us) { marken.push_back({nr, us}); });
        connect(&mod, &KanMod::zykGelaufen, this, [&](Seite s, uint8_t, uint8_t, uint8_t a0, uint8_t, qint64 us) {
            if (s == Seite::Aus)
                ausZyk.emplace_back(a0, us);
        });
        // The window thread stalls for 15 ms every 40 ms.
        QTimer stau;
        stau.setInterval(40);
        connect(&stau, &QTimer::timeout, this, [] { std::this_thread::sleep_for(std::chrono::milliseconds(15)); });
        stau.start();

        fen.cmdSta_Click();
        QTRY_VERIFY_WITH_TIMEOUT(lau.zustand() == AblZus::Beendet, 30000);
        stau.stop();
        QVERIFY2(fen.lblZus->text().contains(QStringLiteral("Verspätet")), qPrintable(fen.lblZus->text()));
        QVERIFY(lau.verspaetungMaxUs() >= 1000);

        // Markers of steps 1..3, then one 0 at the end.
        QCOMPARE(marken.size(), size_t(45 + 1));
        for (size_t i = 0; i + 1 < marken.size(); ++i) {
            const Mar& m = marken[i];
            QVERIFY(m.nr >= 1 && m.nr <= 3);
            // The marker is the stamp of an output cycle that carried the step's A0.
            bool getragen = false;
            for (const auto& [a0, us] : ausZyk)
                getragen = getragen || (us == m.us && a0 == wert[m.nr - 1]);
            if (!getragen)
                for (const auto& [a0, us] : ausZyk)
                    if (std::abs(us - m.us) < 20000)
                        qWarning("zyk a0=%d us=%lld (marke %lld)", a0, us, m.us);
            QVERIFY2(getragen,
                     qPrintable(QStringLiteral("Marke %1 (Schritt %2) ohne ihren Ausgangszyklus").arg(i).arg(m.nr)));
            // The next change comes a full step time later or later still.
            if (i + 2 < marken.size()) {
                const qint64 dauer = marken[i + 1].us - m.us;
                QVERIFY2(dauer >= plan[m.nr - 1],
                         qPrintable(QStringLiteral("Schritt %1 (Marke %2) dauerte %3 µs statt %4 µs")
                                        .arg(m.nr)
                                        .arg(i)
                                        .arg(dauer)
                                        .arg(plan[m.nr - 1])));
            }
        }
        mod.aus().stoppen();
    }
};

QTEST_MAIN(TstAblTakt)
#include "tst_abltakt.moc"
