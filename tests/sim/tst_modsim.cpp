// SPDX-License-Identifier: GPL-3.0-or-later
// The module simulator window, offscreen.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "shared/Farben.h"
#include "sim/SimWid.h"
#include "sim/frmModSim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The colour in the middle of a widget as painted.
QColor Mitte(QWidget* w)
{
    const QImage bild = w->grab().toImage();
    return bild.pixelColor(bild.width() / 2, bild.height() / 2);
}

int SchWer(const std::array<SimSch*, 8>& sch)
{
    int v = 0;
    for (int i = 0; i < 8; ++i)
        if (sch[static_cast<size_t>(i)]->isChecked())
            v |= 1 << i;
    return v;
}

}  // namespace

class TstModSim : public QObject {
    Q_OBJECT
private slots:
    void aufbau();
    void schalterKlick_data();
    void schalterKlick();
    void eingangVonAussen();
    void ledBeiLatchAenderung();
    void rueckkopplungKasten();
    void rueckkopplungBeimOeffnen();
    void fehlerWahl_data();
    void fehlerWahl();
    void fehlerListe();
};

void TstModSim::aufbau()
{
    SimMod sim;
    frmModSim w(sim);
    QCOMPARE(w.windowTitle(), QStringLiteral("Modulsimulation"));
    QVERIFY(w.isWindow());
    QCOMPARE(w.cheRücKop->text(), QStringLiteral("Rückkopplung"));
    for (const char* k : {"E0", "E1", "A0", "A1"})
        for (int i = 0; i < 8; ++i) {
            const QString bit = QStringLiteral("%1.%2").arg(QLatin1String(k)).arg(i);
            auto* lbl = w.findChild<QLabel*>(QStringLiteral("lblSim%1_%2").arg(QLatin1String(k)).arg(i));
            QVERIFY2(lbl, qPrintable(bit));
            QCOMPARE(lbl->text(), bit);
        }
    QCOMPARE(w.findChild<SimSch*>(QStringLiteral("cheSimE1_7")), w.cheSimE1[7]);
    QCOMPARE(w.findChild<SimLed*>(QStringLiteral("shaSimA0_0")), w.shaSimA0[0]);
    QCOMPARE(w.findChild<QCheckBox*>(QStringLiteral("cheRücKop")), w.cheRücKop);
}

void TstModSim::schalterKlick_data()
{
    QTest::addColumn<int>("kanal");
    QTest::addColumn<int>("bit");
    QTest::newRow("E0.0") << 0 << 0;
    QTest::newRow("E0.3") << 0 << 3;
    QTest::newRow("E1.7") << 1 << 7;
}

void TstModSim::schalterKlick()
{
    QFETCH(int, kanal);
    QFETCH(int, bit);
    SimMod sim;
    sim.setEingang(1 - kanal, 0x42);  // the other channel must not move
    frmModSim w(sim);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SimSch* sch = (kanal == 0 ? w.cheSimE0 : w.cheSimE1)[static_cast<size_t>(bit)];
    QSignalSpy spy(&sim, &SimMod::eingangGeaendert);

    QTest::mouseClick(sch, Qt::LeftButton);
    QCOMPARE(int(sim.eingang(kanal)), 1 << bit);
    QVERIFY(sch->isChecked());
    QCOMPARE(Mitte(sch), PalFar(FarBla));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(int(sim.eingang(1 - kanal)), 0x42);

    // And it reaches the bus.
    ModBus bus(sim);
    bus.EinKanLes();
    const int e = kanal == 0 ? bus.HalE0U + 16 * bus.HalE0O : bus.HalE1U + 16 * bus.HalE1O;
    QCOMPARE(e, 1 << bit);

    QTest::mouseClick(sch, Qt::LeftButton);
    QCOMPARE(int(sim.eingang(kanal)), 0);
    QVERIFY(!sch->isChecked());
    QCOMPARE(Mitte(sch), PalFar(FarWei));
}

void TstModSim::eingangVonAussen()
{
    SimMod sim;
    frmModSim w(sim);
    sim.setEingang(0, 0xA5);
    QTRY_COMPARE(SchWer(w.cheSimE0), 0xA5);
    QCOMPARE(SchWer(w.cheSimE1), 0);
    QCOMPARE(w.lblSimWer[0]->text(), QStringLiteral("A5"));
}

void TstModSim::ledBeiLatchAenderung()
{
    SimMod sim;
    ModBus bus(sim);
    frmModSim w(sim);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.shaSimA0[3]->an());
    bus.HalA0U = 8;   // A0.3
    bus.HalA1O = 8;   // A1.7
    bus.AusKanSch();
    // Shown with the next frame.
    QTRY_VERIFY(w.shaSimA0[3]->an());
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(w.shaSimA0[static_cast<size_t>(i)]->an(), i == 3);
        QCOMPARE(w.shaSimA1[static_cast<size_t>(i)]->an(), i == 7);
    }
    QCOMPARE(Mitte(w.shaSimA0[3]), PalFar(FarBla));
    QCOMPARE(Mitte(w.shaSimA0[2]), PalFar(FarWei));
    QCOMPARE(w.lblSimWer[2]->text(), QStringLiteral("08"));
    QCOMPARE(w.lblSimWer[3]->text(), QStringLiteral("80"));
    bus.HalA0U = 0;
    bus.AusKanSch();
    QTRY_VERIFY(!w.shaSimA0[3]->an());
}

void TstModSim::rueckkopplungKasten()
{
    SimMod sim;
    ModBus bus(sim);
    sim.setEingang(0, 0x0F);
    frmModSim w(sim);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    bus.HalA0U = 0;
    bus.HalA0O = 3;  // A0 = 0x30
    bus.AusKanSch();
    QCOMPARE(SchWer(w.cheSimE0), 0x0F);  // not plugged: the switches

    QTest::mouseClick(w.cheRücKop, Qt::LeftButton);
    QVERIFY(sim.rueckkopplung());
    QCOMPARE(SchWer(w.cheSimE0), 0x30);
    for (int i = 0; i < 8; ++i) {
        QVERIFY(!w.cheSimE0[static_cast<size_t>(i)]->isEnabled());
        QVERIFY(!w.cheSimE1[static_cast<size_t>(i)]->isEnabled());
    }
    // Looped values follow the latches; clicks on a switch change nothing.
    bus.HalA1U = 1;
    bus.AusKanSch();
    QTRY_COMPARE(SchWer(w.cheSimE1), 0x01);
    QTest::mouseClick(w.cheSimE0[0], Qt::LeftButton);
    w.cheSimE0_Click(0);
    QCOMPARE(int(sim.eingang(0)), 0x30);

    QTest::mouseClick(w.cheRücKop, Qt::LeftButton);
    QVERIFY(!sim.rueckkopplung());
    QCOMPARE(SchWer(w.cheSimE0), 0x0F);
    QCOMPARE(SchWer(w.cheSimE1), 0x00);
    QVERIFY(w.cheSimE0[0]->isEnabled());
}

void TstModSim::rueckkopplungBeimOeffnen()
{
    // --simulate=loopback plugs in before the window exists.
    SimMod sim;
    sim.setRueckkopplung(true);
    frmModSim w(sim);
    QVERIFY(w.cheRücKop->isChecked());
    QVERIFY(!w.cheSimE1[4]->isEnabled());
    sim.setRueckkopplung(false);
    QVERIFY(!w.cheRücKop->isChecked());
    QVERIFY(w.cheSimE1[4]->isEnabled());
}

void TstModSim::fehlerWahl_data()
{
    QTest::addColumn<int>("art");  // entry of the fault box
    QTest::addColumn<int>("lei");
    QTest::addColumn<int>("mit");
    QTest::addColumn<int>("e0");   // inputs with A0 = 0x0F, A1 = 0x00
    QTest::addColumn<int>("e1");
    QTest::newRow("bleibt auf 0") << 1 << 2 << 0 << 0x0B << 0x00;
    QTest::newRow("bleibt auf 1") << 2 << 9 << 0 << 0x0F << 0x02;
    QTest::newRow("verbunden") << 3 << 0 << 12 << 0x0E << 0x00;
    QTest::newRow("offen") << 4 << 7 << 0 << 0x8F << 0x00;
    QTest::newRow("mit sich selbst") << 3 << 5 << 5 << 0x0F << 0x00;
}

void TstModSim::fehlerWahl()
{
    // Chosen with the keyboard, as a user or the end-to-end test does.
    QFETCH(int, art);
    QFETCH(int, lei);
    QFETCH(int, mit);
    QFETCH(int, e0);
    QFETCH(int, e1);
    SimMod sim;
    ModBus bus(sim);
    bus.HalA0U = 15;
    bus.AusKanSch();
    sim.setRueckkopplung(true);
    frmModSim w(sim);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.cboSimLei->isEnabled());
    auto waehlen = [](QComboBox* cbo, int n) {
        cbo->setFocus();
        QTest::keyClick(cbo, Qt::Key_Home);
        for (int i = 0; i < n; ++i)
            QTest::keyClick(cbo, Qt::Key_Down);
    };
    waehlen(w.cboSimFeh, art);
    waehlen(w.cboSimLei, lei);
    if (w.cboSimMit->isEnabled())
        waehlen(w.cboSimMit, mit);
    bus.EinKanLes();
    QCOMPARE(bus.HalE0U + 16 * bus.HalE0O, e0);
    QCOMPARE(bus.HalE1U + 16 * bus.HalE1O, e1);
    QTRY_COMPARE(SchWer(w.cheSimE0), e0);
    QCOMPARE(w.cboSimMit->isEnabled(), art == 3);
    QCOMPARE(w.cboSimFeh->currentIndex(), art);  // a short with itself stays chosen, as no fault

    // "kein Fehler" takes it away.
    waehlen(w.cboSimFeh, 0);
    QVERIFY(sim.fehler().empty());
    QCOMPARE(int(sim.eingang(0)), 0x0F);
}

// Several faults at once: each chosen one is added to the list; selected
// entries go, and "Alle entfernen" leaves the lines whole.
void TstModSim::fehlerListe()
{
    SimMod sim;
    sim.setRueckkopplung(true);
    frmModSim w(sim);
    auto waehlen = [](QComboBox* cbo, int n) {
        cbo->setCurrentIndex(n);
        emit cbo->activated(n);
    };
    QVERIFY(!w.cmdSimFehHin->isEnabled());
    waehlen(w.cboSimFeh, 1);  // line held at 0
    waehlen(w.cboSimLei, 2);
    QVERIFY(w.cmdSimFehHin->isEnabled());
    w.cmdSimFehHin->click();
    QCOMPARE(w.cboSimFeh->currentIndex(), 0);
    QCOMPARE(w.lstSimFeh->count(), 1);
    QCOMPARE(w.lstSimFeh->item(0)->text(), QStringLiteral("A0.2 bleibt auf 0"));
    waehlen(w.cboSimFeh, 3);  // a short: A1.1 with A1.2, chosen but not yet added
    waehlen(w.cboSimLei, 9);
    waehlen(w.cboSimMit, 10);
    const std::vector<SimFeh> beide{{SimFehArt::Null, 2, -1}, {SimFehArt::Kurz, 9, 10}};
    QCOMPARE(sim.fehler(), beide);
    w.cmdSimFehHin->click();
    w.cmdSimFehHin->click();  // nothing chosen: nothing twice
    QCOMPARE(w.lstSimFeh->count(), 2);
    QCOMPARE(w.lstSimFeh->item(1)->text(), QStringLiteral("A1.1 mit A1.2 verbunden"));
    QCOMPARE(sim.fehler(), beide);
    QVERIFY(!w.cmdSimFehEnt->isEnabled());
    w.lstSimFeh->item(0)->setSelected(true);
    w.cmdSimFehEnt->click();
    QCOMPARE(sim.fehler(), (std::vector<SimFeh>{{SimFehArt::Kurz, 9, 10}}));
    QCOMPARE(w.lstSimFeh->count(), 1);
    w.cmdSimFehLee->click();
    QVERIFY(sim.fehler().empty());
    QCOMPARE(w.lstSimFeh->count(), 0);
}

QTEST_MAIN(TstModSim)
#include "tst_modsim.moc"
