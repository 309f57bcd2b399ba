// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring test's dialog, offscreen: its buttons while a run goes on,
// cancelling by button and by Esc, and the report as text.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "wiring/VerLau.h"
#include "wiring/frmVerTes.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTest>

class TstVerTes : public QObject {
    Q_OBJECT
private slots:
    void abbrechen_data();
    void abbrechen();
    void bericht();
};

void TstVerTes::abbrechen_data()
{
    QTest::addColumn<bool>("esc");
    QTest::newRow("Knopf") << false;
    QTest::newRow("Esc") << true;
}

void TstVerTes::abbrechen()
{
    QFETCH(bool, esc);
    SimMod sim;
    sim.setRueckkopplung(true);
    ModBus bus(sim);
    KanMod mod(bus);
    mod.ausWertSet(Kanal::A1, 0x5A);
    mod.ausZyk();
    frmVerTes dlg(mod, nullptr, 30);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(dlg.cmdVerSta, Qt::LeftButton);
    QCOMPARE(dlg.cmdVerSta->text(), QStringLiteral("&Abbrechen"));
    QVERIFY(!dlg.cmdVerSch->isEnabled());
    QVERIFY(QSignalSpy(&dlg.lauf(), &VerLau::schrittGelaufen).wait(5000));
    if (esc)
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        QTest::mouseClick(dlg.cmdVerSta, Qt::LeftButton);
    QVERIFY(!dlg.lauf().laeuft());
    QVERIFY(dlg.isVisible());  // Esc ends the run, not the dialog
    QCOMPARE(dlg.lblVerSum->text(), QStringLiteral("Abgebrochen. Die Ausgänge zeigen wieder ihre alten Werte."));
    QCOMPARE(dlg.cmdVerSta->text(), QStringLiteral("&Starten"));
    QVERIFY(dlg.cmdVerSch->isEnabled());
    QVERIFY(!dlg.cmdVerKop->isEnabled());
    QCOMPARE(int(sim.ausgang(1)), 0x5A);
    QCOMPARE(int(sim.ausgang(0)), 0);
}

void TstVerTes::bericht()
{
    SimMod sim;
    sim.setRueckkopplung(true);
    sim.setFehler({{SimFehArt::Null, 13}});
    ModBus bus(sim);
    KanMod mod(bus);
    frmVerTes dlg(mod, nullptr, 0);
    QSignalSpy fertig(&dlg.lauf(), &VerLau::beendet);
    dlg.cmdVerSta_Click();
    QVERIFY(fertig.wait(5000));
    const QStringList zeilen = dlg.BerTex().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(zeilen.size(), 18);
    QCOMPARE(zeilen.first(), QStringLiteral("Verdrahtungstest"));
    QCOMPARE(zeilen[1], QStringLiteral("A0.0 → E0.0: in Ordnung"));
    QCOMPARE(zeilen[14], QStringLiteral("A1.5 → E1.5: bleibt auf 0"));
    QCOMPARE(zeilen.last(), QStringLiteral("1 von 16 Leitungen fehlerhaft."));
    QVERIFY(dlg.cmdVerKop->isEnabled());
    // The summary goes with the result to a screen reader, and a result cell
    // is nothing to tick.
    QCOMPARE(dlg.lstVerBer->accessibleDescription(), QStringLiteral("1 von 16 Leitungen fehlerhaft."));
    // The summary line itself is a notification named by the summary, which
    // a screen reader says when it is shown anew at the end of a run.
    QAccessibleInterface* sum = QAccessible::queryAccessibleInterface(dlg.lblVerSum);
    QVERIFY(sum);
    QCOMPARE(sum->role(), QAccessible::Notification);
    QCOMPARE(sum->text(QAccessible::Name), QStringLiteral("1 von 16 Leitungen fehlerhaft."));
    for (int i = 0; i < dlg.lstVerBer->topLevelItemCount(); ++i)
        QVERIFY(!(dlg.lstVerBer->topLevelItem(i)->flags() & Qt::ItemIsUserCheckable));
}

QTEST_MAIN(TstVerTes)
#include "tst_vertes.moc"
