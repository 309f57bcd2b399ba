// SPDX-License-Identifier: GPL-3.0-or-later
// The fast capture on the channel model: the worker has the port to itself,
// the sides rest and resume, the inputs it saw come back in order.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "recording/SchAuf.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

namespace {
// The simulated module, noting whether the GUI thread touched it while the
// port was lent.
class WacPort final : public PortIo {
public:
    void vbOut(int16_t port, int16_t wert) override
    {
        pruefen();
        sim.vbOut(port, wert);
    }
    int16_t vbInp(int16_t port) override
    {
        pruefen();
        return sim.vbInp(port);
    }
    void pruefen()
    {
        if (gesperrt && std::this_thread::get_id() == gui)
            ++fremd;
        else if (std::this_thread::get_id() != gui)
            ++arbeiter;
    }
    SimMod sim;
    std::thread::id gui = std::this_thread::get_id();
    std::atomic<bool> gesperrt = false;
    std::atomic<int> fremd = 0;
    std::atomic<int64_t> arbeiter = 0;
};

struct Aufbau {
    WacPort port;
    ModBus bus{port};
    KanMod mod{bus};
    SchAuf sch{mod, bus};
};
}  // namespace

Q_DECLARE_METATYPE(SchErg)

class TstSchAuf : public QObject {
    Q_OBJECT
private slots:
    void laufMitEingaengen();
    void abgelehnt_data();
    void abgelehnt();
    void abbrechen();
};

void TstSchAuf::laufMitEingaengen()
{
    Aufbau a;
    a.port.sim.setEingang(0, 0x01);
    BetSei& ein = a.mod.ein();
    QVERIFY(ein.autWertSet(1));
    QVERIFY(ein.intervallSet(1));
    ein.knopf();
    QCOMPARE(ein.zustand(), BetSei::Zustand::Lauf);
    QSignalSpy zyk(&a.mod, &KanMod::zykGelaufen);
    QTRY_VERIFY(zyk.count() > 5);

    QSignalSpy fertig(&a.sch, &SchAuf::fertig);
    // The port is back when fertig comes; the sides tick only after it.
    int zykWaehrend = -1;
    connect(&a.sch, &SchAuf::fertig, this, [&] {
        a.port.gesperrt = false;
        zykWaehrend = static_cast<int>(zyk.count());
    });
    QCOMPARE(a.sch.starten(200'000), SchAuf::Start::Ok);
    a.port.gesperrt = true;
    QVERIFY(a.sch.laeuft());
    zyk.clear();
    // Someone flips switches on the module meanwhile, and presses the
    // input side's manual cycle: that cycle must leave the port alone.
    std::atomic<bool> aus = false;
    std::thread schalter([&] {
        for (uint8_t v = 2; !aus; v = static_cast<uint8_t>(v == 0x80 ? 2 : v << 1)) {
            a.port.sim.setEingang(0, v);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    a.mod.einZyk();
    QTRY_VERIFY_WITH_TIMEOUT(fertig.count() == 1, 5000);
    aus = true;
    schalter.join();

    QCOMPARE(a.port.fremd.load(), 0);
    QCOMPARE(zykWaehrend, 1);  // only the manual one, which read nothing new
    QCOMPARE(ein.zustand(), BetSei::Zustand::Lauf);
    QVERIFY(!ein.pausiert());
    QVERIFY(!a.bus.verliehen);

    const auto erg = fertig.at(0).at(0).value<SchErg>();
    QVERIFY(!erg.abgebrochen);
    QVERIFY(erg.lesungen > 100);
    QCOMPARE(a.port.arbeiter.load(), erg.lesungen * 28);
    QVERIFY(erg.bisUs - erg.abUs >= 200'000);
    QVERIFY(erg.pun.size() > 20);  // a switch change every 2 ms for 0.2 s
    QCOMPARE(erg.pun.front().us, erg.abUs);
    for (size_t i = 1; i < erg.pun.size(); ++i) {
        QVERIFY(erg.pun[i].us >= erg.pun[i - 1].us);
        QVERIFY(erg.pun[i].wert != erg.pun[i - 1].wert);
        QVERIFY(erg.pun[i].us <= erg.bisUs);
        // Each nibble as set (one bit at most): a read takes the low nibble
        // before the high one, so a switch between them shows half of each.
        const int lo = erg.pun[i].wert[0] & 15, hi = erg.pun[i].wert[0] >> 4;
        QVERIFY2((lo & (lo - 1)) == 0 && (hi & (hi - 1)) == 0, qPrintable(QString::number(erg.pun[i].wert[0])));
        QCOMPARE(erg.pun[i].wert[1], uint8_t(0));
    }
    // The side ticks again afterwards.
    QTRY_VERIFY(zyk.count() > 5);
    ein.knopf();
}

void TstSchAuf::abgelehnt_data()
{
    QTest::addColumn<qint64>("dauer");
    QTest::addColumn<bool>("fremdPause");
    QTest::addColumn<int>("ergebnis");
    QTest::newRow("too short") << qint64(99'999) << false << int(SchAuf::Start::Dauer);
    QTest::newRow("too long") << qint64(10'000'001) << false << int(SchAuf::Start::Dauer);
    QTest::newRow("bus held elsewhere") << qint64(100'000) << true << int(SchAuf::Start::Belegt);
}

void TstSchAuf::abgelehnt()
{
    QFETCH(qint64, dauer);
    QFETCH(bool, fremdPause);
    QFETCH(int, ergebnis);
    Aufbau a;
    if (fremdPause)
        a.mod.aus().pausieren();
    QCOMPARE(int(a.sch.starten(dauer)), ergebnis);
    QVERIFY(!a.sch.laeuft());
    QVERIFY(!a.bus.verliehen);
    QCOMPARE(a.mod.ein().pausiert(), false);
    QCOMPARE(a.mod.aus().pausiert(), fremdPause);
}

void TstSchAuf::abbrechen()
{
    // Cancelled at once: the result comes well before the 10 s, and a second
    // start while one runs is refused.
    Aufbau a;
    QSignalSpy fertig(&a.sch, &SchAuf::fertig);
    QCOMPARE(a.sch.starten(SchAuf::DauMax), SchAuf::Start::Ok);
    QCOMPARE(a.sch.starten(SchAuf::DauMin), SchAuf::Start::Laeuft);
    QTRY_VERIFY(a.sch.lesungen() > 0);
    a.sch.abbrechen();
    QTRY_VERIFY_WITH_TIMEOUT(fertig.count() == 1, 3000);
    const auto erg = fertig.at(0).at(0).value<SchErg>();
    QVERIFY(erg.abgebrochen);
    QVERIFY(erg.bisUs - erg.abUs < SchAuf::DauMax);
    QVERIFY(!a.mod.ein().pausiert());
    QVERIFY(!a.mod.aus().pausiert());
}

QTEST_GUILESS_MAIN(TstSchAuf)
#include "tst_schauf.moc"
