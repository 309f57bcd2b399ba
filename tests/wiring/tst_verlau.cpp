// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring test's run on the real channel model over the simulated module
// with its test plug: the report, and what is put back afterwards.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "wiring/VerLau.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct Aufbau {
    SimMod sim;
    ModBus bus{sim};
    KanMod mod{bus};
    Aufbau()
    {
        sim.setRueckkopplung(true);
        mod.ausWertSet(Kanal::A0, 0x81);
        mod.ausWertSet(Kanal::A1, 0x40);
        mod.ausZyk();
    }
};

}  // namespace

class TstVerLau : public QObject {
    Q_OBJECT
private slots:
    void berichtUndZurueck();
    void abbrechen();
};

void TstVerLau::berichtUndZurueck()
{
    Aufbau a;
    a.sim.setFehler({{SimFehArt::Kurz, 3, 11}});
    // The output side runs, the input side is ready.
    QVERIFY(a.mod.aus().autWertSet(1));
    QVERIFY(a.mod.aus().intervallSet(5));
    a.mod.aus().knopf();
    QVERIFY(a.mod.ein().autWertSet(1));
    QCOMPARE(a.mod.aus().zustand(), BetSei::Zustand::Lauf);

    VerLau lau(a.mod, 1);
    QSignalSpy fertig(&lau, &VerLau::beendet);
    QSignalSpy schritte(&lau, &VerLau::schrittGelaufen);
    lau.starten();
    QVERIFY(lau.laeuft());
    QVERIFY(a.mod.aus().pausiert());
    // A remote write in mid-walk is refused and does not disturb the walk.
    QVERIFY(a.mod.belegt());
    QVERIFY(!a.mod.ausFernSet(Kanal::A0, 0xFF));
    QVERIFY(fertig.wait(5000));
    QCOMPARE(schritte.count(), 32);

    const VerBer ber = fertig.at(0).at(0).value<VerBer>();
    for (int i = 0; i < VerLeiAnz; ++i) {
        const VerLei soll = i == 3 ? VerLei{VerZus::Verbunden, 1u << 11}
                            : i == 11 ? VerLei{VerZus::Verbunden, 1u << 3}
                                      : VerLei{};
        QVERIFY2(ber[static_cast<size_t>(i)] == soll, qPrintable(VerLeiNam(i)));
    }
    // Outputs as before, on the module too; both sides as they were.
    QCOMPARE(int(a.mod.wert(Kanal::A0)), 0x81);
    QCOMPARE(int(a.mod.wert(Kanal::A1)), 0x40);
    QCOMPARE(int(a.sim.ausgang(0)), 0x81);
    QCOMPARE(int(a.sim.ausgang(1)), 0x40);
    QVERIFY(!lau.laeuft());
    QVERIFY(!a.mod.belegt());
    QVERIFY(!a.mod.aus().pausiert());
    QCOMPARE(a.mod.aus().zustand(), BetSei::Zustand::Lauf);
    QCOMPARE(a.mod.ein().zustand(), BetSei::Zustand::Bereit);
    // The inputs show the module as it is now, the short included.
    QCOMPARE(int(a.mod.wert(Kanal::E0)), 0x81);
    QCOMPARE(int(a.mod.wert(Kanal::E1)), 0x40);
}

void TstVerLau::abbrechen()
{
    Aufbau a;
    VerLau lau(a.mod, 1);
    QSignalSpy fertig(&lau, &VerLau::beendet);
    QSignalSpy ab(&lau, &VerLau::abgebrochen);
    QSignalSpy schritte(&lau, &VerLau::schrittGelaufen);
    lau.starten();
    QVERIFY(schritte.wait(5000));
    QVERIFY(a.mod.wert(Kanal::A0) != 0x81 || a.mod.wert(Kanal::A1) != 0x40);  // mid-walk
    lau.abbrechen();
    QCOMPARE(ab.count(), 1);
    QCOMPARE(int(a.sim.ausgang(0)), 0x81);
    QCOMPARE(int(a.sim.ausgang(1)), 0x40);
    QVERIFY(!a.mod.ein().pausiert());
    QTest::qWait(50);
    QCOMPARE(fertig.count(), 0);
    QVERIFY(schritte.count() < 32);

    // Closing the dialog mid-run cancels as well.
    {
        VerLau weg(a.mod, 1);
        weg.starten();
        QVERIFY(QSignalSpy(&weg, &VerLau::schrittGelaufen).wait(5000));
    }
    QCOMPARE(int(a.sim.ausgang(0)), 0x81);
    QVERIFY(!a.mod.aus().pausiert());
    QVERIFY(!a.mod.belegt());  // a cancelled run gives the port back too
}

QTEST_GUILESS_MAIN(TstVerLau)
#include "tst_verlau.moc"
