// SPDX-License-Identifier: GPL-3.0-or-later
// The module simulator beside the channel window: a table of screens, with
// and without a window manager's frame, and the activation rule, which a
// return from the simulator must not trigger.
#include "app/PorWah.h"
#include "support/FenAkt.h"
#include "app/ProObj.h"
#include "app/SimPla.h"
#include "bus/PortIo.h"
#include "settings/DatFor.h"
#include "sim/frmModSim.h"
#include "support/TesMelPra.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

// The program object with the simulated module and its windows shown.
struct SimPro {
    TesMelPra mel;
    std::unique_ptr<ProObj> pro;
    SimPro()
    {
        PorOpt opt;
        opt.simulieren = true;
        PorWahl wahl = PorOef(opt);
        wahl.hinweis.clear();
        pro = std::make_unique<ProObj>(std::move(wahl), mel);
        pro->KanSteuZeigen();
    }
};

class TstSimPla : public QObject {
    Q_OBJECT
private slots:
    void bildschirme_data()
    {
        QTest::addColumn<QSize>("bild");     // logical pixels
        QTest::addColumn<QMargins>("rahmen");  // the window manager's frame
        QTest::addColumn<bool>("frei");      // room for the simulator beside the channel window
        const QMargins ohne, openbox(1, 20, 1, 1);
        // With its list of faults the simulator does not fit beside the
        // centred channel window up to 1366 pixels wide: it waits at an
        // edge beneath it.
        QTest::newRow("1024x768") << QSize(1024, 768) << ohne << false;
        QTest::newRow("1024x768 openbox") << QSize(1024, 768) << openbox << false;
        QTest::newRow("1280x800") << QSize(1280, 800) << ohne << false;
        QTest::newRow("1280x1024 openbox") << QSize(1280, 1024) << openbox << false;
        QTest::newRow("1366x768") << QSize(1366, 768) << ohne << false;
        QTest::newRow("1366x768 openbox") << QSize(1366, 768) << openbox << false;
        QTest::newRow("1600x1000") << QSize(1600, 1000) << ohne << true;
        QTest::newRow("1600x1000 openbox") << QSize(1600, 1000) << openbox << true;
        QTest::newRow("1920x1080 openbox") << QSize(1920, 1080) << openbox << true;
        // QT_SCALE_FACTOR=2 halves the logical screen.
        QTest::newRow("2048x1536 Faktor 2") << QSize(1024, 768) << openbox << false;
        QTest::newRow("1600x1000 Faktor 2") << QSize(800, 500) << ohne << false;
    }
    void bildschirme()
    {
        QFETCH(QSize, bild);
        QFETCH(QMargins, rahmen);
        QFETCH(bool, frei);
        // The windows' own sizes, as the program builds them.
        SimPro p;
        ProObj& pro = *p.pro;
        frmModSim* sim = nullptr;
        QTRY_VERIFY((sim = SimFen()) && sim->isVisible());
        const QSize kanGro = pro.kanSteu()->size().grownBy(rahmen);
        const QSize simGro = sim->size().grownBy(rahmen);

        const QRect schirm(QPoint(0, 0), bild);
        // Centred as the channel window centres itself.
        const QRect kan(QPoint((bild.width() - kanGro.width()) / 2, (bild.height() - kanGro.height()) / 2), kanGro);
        const SimLag lag = SimPla(kan, simGro, schirm);
        const QRect simNeu(lag.sim, simGro);
        QCOMPARE(lag.kan, kan.topLeft());
        if (simGro.width() <= bild.width() && simGro.height() <= bild.height())
            QVERIFY2(schirm.contains(simNeu), "Simulator ganz auf dem Bildschirm");
        QCOMPARE(!lag.darunter, frei);
        QCOMPARE(simNeu.intersects(kan), lag.darunter);
    }

    // A return from the simulator to the channel window applies nothing;
    // a return from one of the program's windows still does.
    void simulatorZaehltNichtZurAktivierung()
    {
        SimPro p;
        ProObj& pro = *p.pro;
        frmKanalSteu* kan = pro.kanSteu();
        frmModSim* sim = nullptr;
        QTRY_VERIFY((sim = SimFen()) && sim->isVisible());
        FenAkt(kan);
        QTRY_COMPARE(QApplication::activeWindow(), kan);

        KanNamen namen;
        namen[0][0] = QStringLiteral("Aus der Datei");
        pro.umg().var.KanBelTex = DatBytTex(*DatByt(KanBelBau(namen).KanBelGes));
        auto* feld = kan->findChild<QLineEdit*>(QStringLiteral("txtEinKan0_0"));
        QVERIFY(feld);
        feld->setText(QStringLiteral("vom Benutzer"));

        FenAkt(sim);
        QTRY_COMPARE(QApplication::activeWindow(), sim);
        FenAkt(kan);
        QTRY_COMPARE(QApplication::activeWindow(), kan);
        QCOMPARE(feld->text(), QStringLiteral("vom Benutzer"));

        kan->MenAdrParSch()->trigger();
        QWidget* dlg = pro.umg().reg.offen(QStringLiteral("frmParSch"));
        QVERIFY(dlg);
        FenAkt(dlg);
        QTRY_COMPARE(QApplication::activeWindow(), dlg);
        FenAkt(kan);
        QTRY_COMPARE(QApplication::activeWindow(), kan);
        QCOMPARE(feld->text().trimmed(), QStringLiteral("Aus der Datei"));
    }

private:
    static frmModSim* SimFen()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<frmModSim*>(w))
                return s;
        return nullptr;
    }
};

QTEST_MAIN(TstSimPla)
#include "tst_simpla.moc"
