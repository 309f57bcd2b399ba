// SPDX-License-Identifier: GPL-3.0-or-later
// The safe state and the communication watchdog on the simulated module:
// the option's text, the write of a process that knows nothing of what the
// module latched, and when the watchdog falls to the safe state.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "modell/KomWac.h"
#include "modell/SicZus.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TstSicWae : public QObject {
    Q_OBJECT
private slots:
    void lesen_data();
    void lesen();
    void busOhneVorwissen();
    void startGleichtModulAn();
    void waechter_data();
    void waechter();
    void waechterGrenzen();
};

void TstSicWae::lesen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maske");  // -1: refused
    QTest::addColumn<int>("werte");
    QTest::addColumn<QString>("anzeige");
    QTest::newRow("both bytes") << "A0=00,A1=00" << 0xFFFF << 0x0000 << "A0=00, A1=00";
    QTest::newRow("hex, lower case, blanks") << " a1 = c3 , A0=5a" << 0xFFFF << 0xC35A << "A0=5A, A1=C3";
    QTest::newRow("A1 left out: kept") << "A0=FF" << 0x00FF << 0x00FF << "A0=FF, A1 bleibt";
    QTest::newRow("bit pattern, high nibble kept") << "A1=----1010" << 0x0F00 << 0x0A00 << "A0 bleibt, A1=----1010";
    QTest::newRow("bit pattern, bit 7 first") << "A0=10000001" << 0x00FF << 0x0081 << "A0=81, A1 bleibt";
    QTest::newRow("mixed nibble") << "A0=1-------" << -1 << 0 << "";
    QTest::newRow("three digits") << "A0=100" << -1 << 0 << "";
    QTest::newRow("sign") << "A0=+1" << -1 << 0 << "";
    QTest::newRow("no value") << "A0=" << -1 << 0 << "";
    QTest::newRow("input channel") << "E0=00" << -1 << 0 << "";
    QTest::newRow("twice") << "A0=00,A0=FF" << -1 << 0 << "";
    QTest::newRow("empty") << "" << -1 << 0 << "";
    QTest::newRow("other characters") << "A0=0000x000" << -1 << 0 << "";
}

void TstSicWae::lesen()
{
    QFETCH(QString, text);
    QFETCH(int, maske);
    QFETCH(int, werte);
    QFETCH(QString, anzeige);
    QString fehler;
    const std::optional<SicZus> s = SicZusLes(text, &fehler);
    QCOMPARE(s.has_value(), maske >= 0);
    if (!s) {
        QVERIFY(fehler.startsWith(QLatin1String("--sicherer-zustand: ")));
        return;
    }
    QCOMPARE(int(s->maske), maske);
    QCOMPARE(int(s->werte), werte);
    QCOMPARE(SicZusTex(*s), anzeige);
}

// The stop step after a SIGKILL starts with a bus that believes it sent 0
// everywhere: a safe 0 must go out all the same, and a kept nibble not at all.
void TstSicWae::busOhneVorwissen()
{
    SimMod sim;
    {
        ModBus vorher(sim);
        vorher.HalA0U = vorher.HalA0O = vorher.HalA1U = vorher.HalA1O = 0xF;
        vorher.AusKanSch();
    }
    QCOMPARE(sim.ausgang(0), uint8_t(0xFF));
    QCOMPARE(sim.ausgang(1), uint8_t(0xFF));
    ModBus neu(sim);
    SicZusBus(neu, *SicZusLes(QStringLiteral("A0=00,A1=----0101"), nullptr));
    QCOMPARE(sim.ausgang(0), uint8_t(0x00));
    QCOMPARE(sim.ausgang(1), uint8_t(0xF5));
}

// At start the model knows nothing of the module's latches: the safe state
// goes out whole, so that a later write of one nibble leaves no stale one.
void TstSicWae::startGleichtModulAn()
{
    SimMod sim;
    {
        ModBus vorher(sim);
        vorher.HalA0U = vorher.HalA0O = vorher.HalA1U = vorher.HalA1O = 0xF;
        vorher.AusKanSch();
    }
    ModBus bus(sim);
    KanMod mod(bus);
    QVERIFY(SicZusSta(mod, *SicZusLes(QStringLiteral("A0=00,A1=----0000"), nullptr)));
    QCOMPARE(sim.ausgang(0), uint8_t(0x00));
    QCOMPARE(sim.ausgang(1), uint8_t(0xF0));  // the kept nibble is left alone
    QCOMPARE(mod.wert(Kanal::A0), uint8_t(0x00));
    mod.ausFernSet(Kanal::A0, 0x0F);
    QCOMPARE(sim.ausgang(0), uint8_t(0x0F));
}

void TstSicWae::waechter_data()
{
    QTest::addColumn<bool>("nurSchreiben");  // mode: only writes retrigger
    QTest::addColumn<bool>("herrLiest");     // the master keeps reading past the time
    QTest::addColumn<bool>("andererLiest");  // another connection keeps reading
    QTest::addColumn<bool>("faellt");        // the safe state comes within the reading time
    QTest::newRow("silent master") << false << false << false << true;
    QTest::newRow("master reads: retriggers") << false << true << false << false;
    QTest::newRow("only another reads") << false << false << true << true;
    QTest::newRow("writes only: reads do not count") << true << true << false << true;
}

void TstSicWae::waechter()
{
    QFETCH(bool, nurSchreiben);
    QFETCH(bool, herrLiest);
    QFETCH(bool, andererLiest);
    QFETCH(bool, faellt);
    SimMod sim;
    ModBus bus(sim);
    KanMod mod(bus);
    KomWac wae(mod, *SicZusLes(QStringLiteral("A0=00,A1=----0000"), nullptr));
    QSignalSpy ab(&wae, &KomWac::abgelaufen);
    QCOMPARE(wae.zustand(), KomWacZus::Aus);
    QVERIFY(wae.zeitSet(400));
    wae.artSet(nurSchreiben ? KomWacArt::NurSchreiben : KomWacArt::Jede);
    QCOMPARE(wae.zustand(), KomWacZus::Bereit);
    const quint64 herr = 1, anderer = 2;
    // Reads before the first write arm nothing.
    wae.anfrage(herr, false);
    QCOMPARE(wae.zustand(), KomWacZus::Bereit);
    mod.ausFernBeide(0xA5, 0x3C);
    wae.anfrage(herr, true);
    QCOMPARE(wae.zustand(), KomWacZus::Scharf);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1200) {
        if (herrLiest)
            wae.anfrage(herr, false);
        if (andererLiest)
            wae.anfrage(anderer, false);
        QTest::qWait(20);
    }
    QCOMPARE(ab.size(), faellt ? 1 : 0);
    QCOMPARE(sim.ausgang(0), uint8_t(faellt ? 0x00 : 0xA5));
    QCOMPARE(sim.ausgang(1), uint8_t(faellt ? 0x30 : 0x3C));
    QCOMPARE(wae.zustand(), faellt ? KomWacZus::Abgelaufen : KomWacZus::Scharf);
    if (!faellt)
        return;
    // Once only; the next write, of any master, arms it again.
    QTest::qWait(300);
    QCOMPARE(ab.size(), 1);
    wae.anfrage(anderer, true);
    QCOMPARE(wae.zustand(), KomWacZus::Scharf);
    QTRY_COMPARE_WITH_TIMEOUT(ab.size(), 2, 2000);
}

void TstSicWae::waechterGrenzen()
{
    SimMod sim;
    ModBus bus(sim);
    KanMod mod(bus);
    KomWac wae(mod, SicZus{0xFFFF, 0});
    QVERIFY(!wae.zeitSet(99));
    QVERIFY(!wae.zeitSet(60001));
    QCOMPARE(wae.zustand(), KomWacZus::Aus);
    QVERIFY(wae.zeitSet(100));
    QVERIFY(wae.zeitSet(60000));
    const quint64 herr = 1;
    wae.anfrage(herr, true);
    QCOMPARE(wae.zustand(), KomWacZus::Scharf);
    // Off while armed: no expiry comes later.
    QSignalSpy ab(&wae, &KomWac::abgelaufen);
    QVERIFY(wae.zeitSet(100));
    QVERIFY(wae.zeitSet(0));
    QCOMPARE(wae.zustand(), KomWacZus::Aus);
    QTest::qWait(300);
    QCOMPARE(ab.size(), 0);
    // A lost link: the safe state at once.
    QVERIFY(wae.zeitSet(60000));
    mod.ausFernBeide(0x11, 0x22);
    wae.anfrage(herr, true);
    wae.ausloesen();
    QCOMPARE(ab.size(), 1);
    QCOMPARE(sim.ausgang(0), uint8_t(0));
    QCOMPARE(sim.ausgang(1), uint8_t(0));
}

QTEST_GUILESS_MAIN(TstSicWae)
#include "tst_sicwae.moc"
