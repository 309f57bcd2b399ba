// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated module driven through the real bus, and by hand where a
// sequence leaves the protocol.
#include "bus/ModBus.h"
#include "bus/SimMod.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {

int E0(const ModBus& b) { return b.HalE0U + 16 * b.HalE0O; }
int E1(const ModBus& b) { return b.HalE1U + 16 * b.HalE1O; }

void AusSet(ModBus& b, int a0, int a1)
{
    b.HalA0U = static_cast<int16_t>(a0 & 15);
    b.HalA0O = static_cast<int16_t>(a0 >> 4);
    b.HalA1U = static_cast<int16_t>(a1 & 15);
    b.HalA1O = static_cast<int16_t>(a1 >> 4);
    b.AusKanSch();
}

// One read of module address adr written out by hand; feh picks the
// deviation from the protocol.
enum class Feh { keiner, ohneFreigabe, strobeZuFrueh, adresseMitLeitung3 };

int HanLes(SimMod& s, int adr, Feh feh)
{
    s.vbOut(PorDat, 5);
    s.vbOut(PorSte, static_cast<int16_t>(feh == Feh::adresseMitLeitung3 ? 3 - adr : 11 - adr));
    s.vbOut(PorDat, 4);
    if (feh != Feh::ohneFreigabe)
        s.vbOut(PorSte, 4);
    if (feh == Feh::strobeZuFrueh)
        s.vbOut(PorDat, 5);
    const int n = (s.vbInp(PorSte) & 15) ^ 11;
    s.vbOut(PorDat, 5);
    s.vbOut(PorDat, 7);
    return n;
}

}  // namespace

class TstSimMod : public QObject {
    Q_OBJECT
private slots:
    void ausgangAlleWerte();
    void ausgangSignalNurBeiAenderung();
    void eingangAlleWerte();
    void eingangSignal();
    void ohneModulTreiber();
    void fehlerhafteFolge_data();
    void fehlerhafteFolge();
    void schreibenUnterLeseauswahl();
    void rueckkopplung();
    void leitungsfehler();
    void zufallsfolge();
    void zugriffsdauer();
};

void TstSimMod::ausgangAlleWerte()
{
    SimMod sim;
    ModBus bus(sim);
    for (int v = 0; v < 256; ++v) {
        AusSet(bus, v, 255 - v);
        QCOMPARE(int(sim.ausgang(0)), v);
        QCOMPARE(int(sim.ausgang(1)), 255 - v);
    }
    // A register value left as the bus leaves it: the last nibble sent, Xor 4.
    QCOMPARE(sim.vbInp(PorSte) & 15, 4);  // A1 high nibble 0
    QCOMPARE(int(sim.vbInp(PorDat)), 7);
}

void TstSimMod::ausgangSignalNurBeiAenderung()
{
    SimMod sim;
    ModBus bus(sim);
    QSignalSpy spy(&sim, &SimMod::ausgangGeaendert);
    AusSet(bus, 0x5A, 0);
    QCOMPARE(spy.count(), 2);  // one per nibble latched
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    QCOMPARE(spy.at(1).at(1).value<uint8_t>(), uint8_t(0x5A));
    // Sent again on the bus (forgotten last-sent values) but the latches hold
    // the same: no change reported.
    bus.AltA0U = bus.AltA0O = bus.AltA1U = bus.AltA1O = 9;
    AusSet(bus, 0x5A, 0);
    QCOMPARE(spy.count(), 2);
    AusSet(bus, 0x5A, 0x01);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).toInt(), 1);
    QCOMPARE(spy.at(2).at(1).value<uint8_t>(), uint8_t(0x01));
}

void TstSimMod::eingangAlleWerte()
{
    SimMod sim;
    ModBus bus(sim);
    for (int v = 0; v < 256; ++v) {
        sim.setEingang(0, static_cast<uint8_t>(v));
        sim.setEingang(1, static_cast<uint8_t>(v ^ 0xA5));
        bus.EinKanLes();
        QCOMPARE(E0(bus), v);
        QCOMPARE(E1(bus), v ^ 0xA5);
    }
    // Reading leaves the latches alone.
    QCOMPARE(int(sim.ausgang(0)), 0);
    QCOMPARE(int(sim.ausgang(1)), 0);
}

void TstSimMod::eingangSignal()
{
    SimMod sim;
    QSignalSpy spy(&sim, &SimMod::eingangGeaendert);
    sim.setEingang(1, 0x80);
    sim.setEingang(1, 0x80);
    sim.setEingang(2, 0xFF);  // no such channel: ignored
    sim.setEingang(-1, 0xFF);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(0).at(1).value<uint8_t>(), uint8_t(0x80));
    QCOMPARE(int(sim.eingang(1)), 0x80);
    QCOMPARE(int(sim.eingang(0)), 0);
    QCOMPARE(int(sim.eingang(5)), 0);
}

void TstSimMod::ohneModulTreiber()
{
    // Nothing strobed: the lines show what the PC drives, and released lines
    // float high, which the bus reads as 15.
    SimMod sim;
    sim.setEingang(0, 0x00);
    sim.vbOut(PorSte, 4);
    QCOMPARE(int(sim.vbInp(PorSte)), 4);
    sim.vbOut(PorSte, 0x2B);
    QCOMPARE(int(sim.vbInp(PorSte)), 0x2B);  // upper bits read back as written
    sim.vbOut(PorDat, 0x1234);               // only the low byte reaches the register
    QCOMPARE(int(sim.vbInp(PorDat)), 0x34);
}

void TstSimMod::fehlerhafteFolge_data()
{
    QTest::addColumn<int>("feh");
    QTest::addColumn<int>("eingang");
    QTest::addColumn<QList<int>>("soll");  // nibbles read at addresses 0..3
    // The correct sequence, as a reference for the hand-written reads.
    QTest::newRow("correct") << int(Feh::keiner) << 0x3CA5 << QList<int>{5, 10, 12, 3};
    // Lines not released: the module can only pull the address lines lower.
    QTest::newRow("no control 4") << int(Feh::ohneFreigabe) << 0xFFFF << QList<int>{0, 1, 2, 3};
    // Strobe released before the read: the module no longer drives.
    QTest::newRow("strobe released early") << int(Feh::strobeZuFrueh) << 0x0000 << QList<int>{15, 15, 15, 15};
    // Line 3 high in the address phase selects no register.
    QTest::newRow("line 3 high") << int(Feh::adresseMitLeitung3) << 0x0000 << QList<int>{15, 15, 15, 15};
}

void TstSimMod::fehlerhafteFolge()
{
    QFETCH(int, feh);
    QFETCH(int, eingang);
    QFETCH(QList<int>, soll);
    SimMod sim;
    sim.setEingang(0, static_cast<uint8_t>(eingang & 0xFF));
    sim.setEingang(1, static_cast<uint8_t>(eingang >> 8));
    QList<int> ist;
    for (int adr = 0; adr < 4; ++adr)
        ist << HanLes(sim, adr, static_cast<Feh>(feh));
    QCOMPARE(ist, soll);
    // The real bus still reads right afterwards.
    ModBus bus(sim);
    bus.EinKanLes();
    QCOMPARE(E0(bus) + 256 * E1(bus), eingang);
}

void TstSimMod::schreibenUnterLeseauswahl()
{
    // A write strobed under read select (data 5/4 instead of 3/2) latches nothing.
    SimMod sim;
    QSignalSpy spy(&sim, &SimMod::ausgangGeaendert);
    sim.vbOut(PorDat, 5);
    sim.vbOut(PorSte, 15);
    sim.vbOut(PorDat, 4);
    sim.vbOut(PorSte, 9 ^ 4);
    sim.vbOut(PorDat, 5);
    sim.vbOut(PorDat, 7);
    QCOMPARE(int(sim.ausgang(0)), 0);
    QCOMPARE(spy.count(), 0);
}

void TstSimMod::rueckkopplung()
{
    SimMod sim;
    ModBus bus(sim);
    sim.setEingang(0, 0x11);
    sim.setEingang(1, 0x22);
    QSignalSpy spy(&sim, &SimMod::eingangGeaendert);
    AusSet(bus, 0x3C, 0xC3);
    QCOMPARE(spy.count(), 0);  // not plugged yet

    sim.setRueckkopplung(true);
    QVERIFY(sim.rueckkopplung());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(int(sim.eingang(0)), 0x3C);
    QCOMPARE(int(sim.eingang(1)), 0xC3);
    bus.EinKanLes();
    QCOMPARE(E0(bus), 0x3C);
    QCOMPARE(E1(bus), 0xC3);

    // A latch change reaches the inputs at once; the switches do not.
    spy.clear();
    AusSet(bus, 0x3D, 0xC3);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<uint8_t>(), uint8_t(0x3D));
    sim.setEingang(1, 0x99);
    QCOMPARE(spy.count(), 1);
    bus.EinKanLes();
    QCOMPARE(E0(bus), 0x3D);
    QCOMPARE(E1(bus), 0xC3);

    // Unplugged: the switches are back, as last set.
    sim.setRueckkopplung(false);
    bus.EinKanLes();
    QCOMPARE(E0(bus), 0x11);
    QCOMPARE(E1(bus), 0x99);
    QCOMPARE(spy.count(), 3);
}

void TstSimMod::leitungsfehler()
{
    // Faults act on the looped-back lines, read over the real bus; the
    // switches and the latches stay as they are.
    SimMod sim;
    ModBus bus(sim);
    sim.setEingang(0, 0x0F);
    AusSet(bus, 0x81, 0x00);
    QSignalSpy spy(&sim, &SimMod::eingangGeaendert);
    sim.setFehler({{SimFehArt::Null, 0}, {SimFehArt::Offen, 9}, {SimFehArt::Kurz, 0, 0}, {SimFehArt::Eins, 16}});
    QCOMPARE(sim.fehler().size(), size_t(2));  // a short with itself and line 16 are dropped
    QCOMPARE(spy.count(), 0);                  // not plugged: no effect
    bus.EinKanLes();
    QCOMPARE(E0(bus), 0x0F);

    sim.setRueckkopplung(true);
    bus.EinKanLes();
    QCOMPARE(E0(bus), 0x80);
    QCOMPARE(E1(bus), 0x02);
    QCOMPARE(int(sim.ausgang(0)), 0x81);

    // A short pulls both lines low when either output is 0.
    spy.clear();
    sim.setFehler({{SimFehArt::Kurz, 7, 8}});
    QCOMPARE(spy.count(), 2);  // both channels move
    bus.EinKanLes();
    QCOMPARE(E0(bus), 0x01);
    QCOMPARE(E1(bus), 0x00);
    AusSet(bus, 0x81, 0x01);
    bus.EinKanLes();
    QCOMPARE(E0(bus), 0x81);
    QCOMPARE(E1(bus), 0x01);
    sim.setFehler({});
    QVERIFY(sim.fehler().empty());
}

void TstSimMod::zufallsfolge()
{
    // Any access sequence leaves a model in which complete transfers work.
    QRandomGenerator zuf(4711);
    for (int lauf = 0; lauf < 50; ++lauf) {
        SimMod sim;
        ModBus bus(sim);
        for (int i = 0; i < 400; ++i) {
            const auto w = static_cast<int16_t>(zuf.bounded(-32768, 32768));
            switch (zuf.bounded(6)) {
            case 0: sim.vbOut(PorDat, w); break;
            case 1: sim.vbOut(PorSte, w); break;
            case 2: sim.vbInp(static_cast<int16_t>(886 + zuf.bounded(6))); break;
            case 3: sim.setEingang(zuf.bounded(-1, 3), static_cast<uint8_t>(w)); break;
            case 4: sim.setRueckkopplung(w & 1); break;
            default: sim.vbOut(static_cast<int16_t>(zuf.bounded(-32768, 32768)), w); break;
            }
        }
        sim.setRueckkopplung(false);
        sim.setEingang(0, 0xA5);
        sim.setEingang(1, 0x3C);
        bus.EinKanLes();
        QCOMPARE(E0(bus), 0xA5);
        QCOMPARE(E1(bus), 0x3C);
        bus.AltA0U = bus.AltA0O = bus.AltA1U = bus.AltA1O = 99;  // send all four
        AusSet(bus, 0x21, 0x43);
        QCOMPARE(int(sim.ausgang(0)), 0x21);
        QCOMPARE(int(sim.ausgang(1)), 0x43);
    }
}

void TstSimMod::zugriffsdauer()
{
    // Each access costs at least the set time, and the transfers stay right.
    using namespace std::chrono;
    SimMod sim(microseconds(20));
    QCOMPARE(sim.zugDau(), nanoseconds(20000));
    ModBus bus(sim);
    sim.setEingang(0, 0x5A);
    sim.setEingang(1, 0xC3);
    auto ab = steady_clock::now();
    bus.EinKanLes();
    QVERIFY(steady_clock::now() - ab >= microseconds(28 * 20));
    QCOMPARE(E0(bus), 0x5A);
    QCOMPARE(E1(bus), 0xC3);
    ab = steady_clock::now();
    AusSet(bus, 0xFF, 0xFF);
    QVERIFY(steady_clock::now() - ab >= microseconds(24 * 20));
    QCOMPARE(int(sim.ausgang(1)), 0xFF);

    sim.setZugDau(nanoseconds(-5));
    QCOMPARE(sim.zugDau(), nanoseconds(0));
}

QTEST_APPLESS_MAIN(TstSimMod)
#include "tst_simmod.moc"
