// SPDX-License-Identifier: GPL-3.0-or-later
// The fast capture on the channel model: the worker has the port to itself,
// the sides rest and resume, the inputs it saw come back in order.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "modell/MonUhr.h"
#include "recording/SchAuf.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

namespace {
// The simulated module, noting whether the program's threads (the GUI's and
// the model's cycle thread) touched it while the port was lent.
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
        const bool programm = std::this_thread::get_id() == gui || QThread::currentThread() == zyklus;
        if (gesperrt && programm)
            ++fremd;
        else if (!programm)
            ++arbeiter;
    }
    SimMod sim;
    std::thread::id gui = std::this_thread::get_id();
    QThread* zyklus = nullptr;
    std::atomic<bool> gesperrt = false;
    std::atomic<int> fremd = 0;
    std::atomic<int64_t> arbeiter = 0;
};

struct Aufbau {
    WacPort port;
    ModBus bus{port};
    KanMod mod{bus};
    SchAuf sch{mod, bus};
    Aufbau() { port.zyklus = mod.zyklusThread(); }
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
    void ausloeserRegel_data();
    void ausloeserRegel();
    void ausloeser_data();
    void ausloeser();
    void schreibenWaehrend();
    void lesenWaehrend();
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

void TstSchAuf::ausloeserRegel_data()
{
    QTest::addColumn<int>("art");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("muster");
    QTest::addColumn<int>("maske");
    QTest::addColumn<int>("alt");
    QTest::addColumn<int>("neu");
    QTest::addColumn<bool>("erster");
    QTest::addColumn<bool>("trifft");
    const int st = int(SchAusl::Art::Steigend), fa = int(SchAusl::Art::Fallend), mu = int(SchAusl::Art::Muster);
    QTest::newRow("rising E0.0") << st << 0 << 0 << 0 << 0x0000 << 0x0001 << false << true;
    QTest::newRow("rising, already high") << st << 0 << 0 << 0 << 0x0001 << 0x0001 << false << false;
    QTest::newRow("rising, other bit") << st << 0 << 0 << 0 << 0x0000 << 0x0002 << false << false;
    QTest::newRow("rising E1.7") << st << 15 << 0 << 0 << 0x0000 << 0x8000 << false << true;
    QTest::newRow("first sample is no edge") << st << 0 << 0 << 0 << 0x0000 << 0x0001 << true << false;
    QTest::newRow("falling E1.0") << fa << 8 << 0 << 0 << 0x0100 << 0x0000 << false << true;
    QTest::newRow("falling, rising seen") << fa << 8 << 0 << 0 << 0x0000 << 0x0100 << false << false;
    QTest::newRow("pattern holds") << mu << 0 << 0x0301 << 0x0F0F << 0 << 0x53F1 << false << true;
    QTest::newRow("pattern, masked bit off") << mu << 0 << 0x0301 << 0x0F0F << 0 << 0x53F0 << false << false;
    QTest::newRow("pattern on the first sample") << mu << 0 << 0x0001 << 0x0001 << 0 << 0x0001 << true << true;
    QTest::newRow("empty mask: at once") << mu << 0 << 0xFFFF << 0 << 0 << 0 << true << true;
}

void TstSchAuf::ausloeserRegel()
{
    QFETCH(int, art);
    QFETCH(int, bit);
    QFETCH(int, muster);
    QFETCH(int, maske);
    QFETCH(int, alt);
    QFETCH(int, neu);
    QFETCH(bool, erster);
    QFETCH(bool, trifft);
    SchAusl t;
    t.art = SchAusl::Art(art);
    t.bit = bit;
    t.muster = uint16_t(muster);
    t.maske = uint16_t(maske);
    QCOMPARE(AuslTrifft(t, uint16_t(alt), uint16_t(neu), erster), trifft);
}

void TstSchAuf::ausloeser_data()
{
    QTest::addColumn<int>("art");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("vorher");   // E0 | E1 << 8 before the switch
    QTest::addColumn<int>("nachher");  // and after it
    QTest::addColumn<bool>("kommt");
    const int st = int(SchAusl::Art::Steigend), fa = int(SchAusl::Art::Fallend), mu = int(SchAusl::Art::Muster);
    QTest::newRow("rising E0.3") << st << 3 << 0x0000 << 0x0008 << true;
    QTest::newRow("falling E1.1") << fa << 9 << 0x0200 << 0x0000 << true;
    QTest::newRow("pattern E0 = xxxxxx11") << mu << 0 << 0x0001 << 0x0003 << true;
    QTest::newRow("no edge: timeout") << st << 5 << 0x0000 << 0x0001 << false;
}

void TstSchAuf::ausloeser()
{
    // A switch flips 80 ms after the start. With a quarter of the 200 ms
    // before the trigger: the kept data begin 50 ms before the sample that
    // fired, which shows the new value, the one before it the old; the
    // capture goes on for the rest. No trigger: the wait ends on time.
    QFETCH(int, art);
    QFETCH(int, bit);
    QFETCH(int, vorher);
    QFETCH(int, nachher);
    QFETCH(bool, kommt);
    Aufbau a;
    a.port.sim.setEingang(0, uint8_t(vorher));
    a.port.sim.setEingang(1, uint8_t(vorher >> 8));
    SchAusl t;
    t.art = SchAusl::Art(art);
    t.bit = bit;
    t.muster = uint16_t(nachher);
    t.maske = 0x0003;
    t.vorProzent = 25;
    t.wartenUs = 300'000;
    QSignalSpy fertig(&a.sch, &SchAuf::fertig);
    const qint64 start = MonUs();
    QCOMPARE(a.sch.starten(200'000, t), SchAuf::Start::Ok);
    std::atomic<qint64> umUs = 0;
    std::thread schalter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        umUs = MonUs();
        a.port.sim.setEingang(0, uint8_t(nachher));
        a.port.sim.setEingang(1, uint8_t(nachher >> 8));
    });
    QTRY_VERIFY_WITH_TIMEOUT(fertig.count() == 1, 5000);
    schalter.join();
    const auto erg = fertig.at(0).at(0).value<SchErg>();
    QCOMPARE(erg.ausgeloest, kommt);
    QCOMPARE(erg.zeitAus, !kommt);
    if (!kommt) {
        QVERIFY(erg.bisUs - start >= 300'000);
        QVERIFY(erg.bisUs - start < 2'000'000);
        QCOMPARE(erg.abUs, erg.bisUs - 50'000);
        return;
    }
    // The read that saw the switch ended after it (it may have begun
    // before: a read is stamped when it begins, and a busy machine can
    // hold the thread between the stamp and the read).
    QVERIFY2(erg.auslBisUs >= umUs, qPrintable(QString::number(erg.auslBisUs - umUs)));
    QVERIFY(erg.auslBisUs >= erg.auslUs);
    // 50 ms before the trigger, unless the worker began later than that
    // (a loaded machine can hold a new thread's start for a while).
    QVERIFY(erg.abUs >= erg.auslUs - 50'000 && erg.abUs <= erg.auslUs);
    QVERIFY(erg.abUs == erg.auslUs - 50'000 || erg.abUs - start < 80'000);
    QVERIFY(erg.bisUs >= erg.auslUs + 150'000);
    QCOMPARE(erg.pun.front().us, erg.abUs);
    const auto bei = std::find_if(erg.pun.begin(), erg.pun.end(), [&](const ZeiPun& p) { return p.us == erg.auslUs; });
    QVERIFY(bei != erg.pun.end() && bei != erg.pun.begin());
    QCOMPARE(int(bei->wert[0] | bei->wert[1] << 8), nachher);
    QCOMPARE(int((bei - 1)->wert[0] | (bei - 1)->wert[1] << 8), vorher);
}

// Reads during a capture answer its latest samples, not the values from
// before it; afterwards the model's own values again.
void TstSchAuf::lesenWaehrend()
{
    Aufbau a;
    a.port.sim.setRueckkopplung(true);
    QSignalSpy fertig(&a.sch, &SchAuf::fertig);
    QCOMPARE(a.sch.starten(5'000'000), SchAuf::Start::Ok);
    for (const uint8_t w : {uint8_t(0x5A), uint8_t(0xC3)}) {
        QVERIFY(a.mod.ausFernSet(Kanal::A0, w));
        QTRY_COMPARE(a.mod.wert(Kanal::E0), w);
        QVERIFY(a.mod.umgeleitet());
    }
    a.sch.abbrechen();
    QTRY_VERIFY_WITH_TIMEOUT(fertig.count() == 1, 5000);
    a.mod.einZyk();
    QCOMPARE(a.mod.wert(Kanal::E0), uint8_t(0xC3));
}

void TstSchAuf::schreibenWaehrend()
{
    // Remote writes during a capture are carried out, not refused: the
    // model takes them, the worker writes them between two samples, and
    // through the loopback they come back as inputs in the capture. The
    // program's bus knows afterwards what was sent, so nothing is sent twice.
    Aufbau a;
    a.port.sim.setRueckkopplung(true);
    QSignalSpy fertig(&a.sch, &SchAuf::fertig);
    QCOMPARE(a.sch.starten(300'000), SchAuf::Start::Ok);
    QVERIFY(a.mod.umgeleitet());
    const uint8_t folge[] = {0x01, 0x00, 0xA5, 0x5A};
    for (const uint8_t w : folge) {
        QTest::qWait(30);
        QVERIFY(a.mod.ausFernSet(Kanal::A0, w));
    }
    QVERIFY(a.mod.ausFernSet(Kanal::A1, 0x3C));
    QTRY_VERIFY_WITH_TIMEOUT(fertig.count() == 1, 5000);
    QVERIFY(!a.mod.umgeleitet());
    const auto erg = fertig.at(0).at(0).value<SchErg>();
    QCOMPARE(erg.geschrieben, 5);
    std::vector<uint8_t> e0;
    for (const ZeiPun& p : erg.pun)
        if (e0.empty() || e0.back() != p.wert[0])
            e0.push_back(p.wert[0]);
    QCOMPARE(e0, (std::vector<uint8_t>{0x00, 0x01, 0x00, 0xA5, 0x5A}));
    QCOMPARE(erg.pun.back().wert[1], uint8_t(0x3C));
    QCOMPARE(erg.pun.back().wert[2], uint8_t(0x5A));
    QCOMPARE(a.port.sim.ausgang(0), uint8_t(0x5A));
    QCOMPARE(a.mod.wert(Kanal::A0), uint8_t(0x5A));
    QCOMPARE(a.bus.AltA0U, int16_t(0xA));
    QCOMPARE(a.bus.AltA1O, int16_t(0x3));
}

QTEST_GUILESS_MAIN(TstSchAuf)
#include "tst_schauf.moc"
