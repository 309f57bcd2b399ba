// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "support/TesMelPra.h"
#include "windows/FenZen.h"
#include "windows/frmAutVer.h"
#include "windows/frmProAbl.h"
#include "windows/frmQueCod.h"
#include "windows/frmStartBild.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <functional>

namespace {

// Where FenZen puts a window on a 15-twips screen: the middle, in whole pixels.
QPoint Mitte(QWidget* w)
{
    const QRect bild = w->screen()->geometry();
    const QRect rahmen = w->frameGeometry();
    return {bild.x() + int(std::floor((bild.width() - rahmen.width()) / 2.0)),
            bild.y() + int(std::floor((bild.height() - rahmen.height()) / 2.0))};
}

using Mach = std::function<QWidget*(ProUmg&)>;

}  // namespace

Q_DECLARE_METATYPE(Mach)

class TstInfofenster : public QObject {
    Q_OBJECT
private slots:
    void fenZenArithmetic_data()
    {
        QTest::addColumn<double>("breTwi");
        QTest::addColumn<double>("hohTwi");
        QTest::addColumn<double>("tpp");
        QTest::addColumn<double>("breite");
        QTest::addColumn<double>("hoehe");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::newRow("640x480 @15") << 640 * 15.0 << 480 * 15.0 << 15.0 << 4095.0 << 5985.0 << 2752.5 << 607.5;
        QTest::newRow("1024x768 @12") << 1024 * 12.0 << 768 * 12.0 << 12.0 << 4095.0 << 5985.0 << 5632.5 << 2767.5;
        QTest::newRow("groesser als der Bildschirm")
            << 320 * 15.0 << 200 * 15.0 << 15.0 << 8055.0 << 3795.0 << -1627.5 << -397.5;
        // Pixels are rounded half to even: 641.5 -> 642, 480.5 -> 480.
        QTest::newRow("halbe Pixel") << 641.5 * 15 << 480.5 * 15 << 15.0 << 0.0 << 0.0 << 4815.0 << 3600.0;
    }
    void fenZenArithmetic()
    {
        QFETCH(double, breTwi);
        QFETCH(double, hohTwi);
        QFETCH(double, tpp);
        QFETCH(double, breite);
        QFETCH(double, hoehe);
        QFETCH(double, left);
        QFETCH(double, top);
        const FenLag lag = FenZenLag({breTwi, hohTwi, tpp, tpp}, breite, hoehe);
        QCOMPARE(lag.Left, left);
        QCOMPARE(lag.Top, top);
    }

    void fenZenMovesOuterFrame()
    {
        QWidget w;
        w.setFixedSize(273, 399);  // 4095 x 5985 twips
        FenZen(&w, {640 * 15.0, 480 * 15.0, 15, 15});
        const QPoint ursprung = w.screen()->geometry().topLeft();
        QCOMPARE(w.pos(), ursprung + QPoint(183, 40));  // 2752.5 and 607.5 twips
    }

    void centredWhenLoaded_data()
    {
        QTest::addColumn<Mach>("mach");
        QTest::newRow("frmProAbl") << Mach([](ProUmg& u) -> QWidget* { return new frmProAbl(u); });
        QTest::newRow("frmStartBild") << Mach([](ProUmg& u) -> QWidget* { return new frmStartBild(u, {}); });
        QTest::newRow("frmAutVer") << Mach([](ProUmg& u) -> QWidget* { return new frmAutVer(u); });
    }
    void centredWhenLoaded()
    {
        QFETCH(Mach, mach);
        QWidget* w = mach(umg_);
        QCOMPARE(w->pos(), Mitte(w));
        delete w;
    }

    void infoWindowsRecentreOnActivation_data()
    {
        QTest::addColumn<Mach>("mach");
        QTest::newRow("frmAutVer") << Mach([](ProUmg& u) -> QWidget* { return new frmAutVer(u); });
        QTest::newRow("frmQueCod") << Mach([](ProUmg& u) -> QWidget* { return new frmQueCod(u); });
    }
    void infoWindowsRecentreOnActivation()
    {
        QFETCH(Mach, mach);
        QPointer<QWidget> w = mach(umg_);
        umg_.reg.uebernehmen(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->pos(), Mitte(w));

        // The user moves it and works in another window, then comes back.
        w->move(7, 9);
        QWidget anderes;
        anderes.show();
        anderes.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&anderes));
        QCOMPARE(w->pos(), QPoint(7, 9));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->pos(), Mitte(w));

        auto* knopf = w->findChild<QPushButton*>(QStringLiteral("cmdSchließen"));
        QVERIFY(knopf);
        QCOMPARE(QApplication::focusWidget(), knopf);
        QTest::mouseClick(knopf, Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
    }

    void texts_data()
    {
        QTest::addColumn<Mach>("mach");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const Mach aut([](ProUmg& u) -> QWidget* { return new frmAutVer(u); });
        const Mach que([](ProUmg& u) -> QWidget* { return new frmQueCod(u); });
        QTest::newRow("Titel AutVer") << aut << "" << "Information Autoren und Version";
        QTest::newRow("AutVer Version") << aut << "Label3" << "YRN-WIN V 00";
        QTest::newRow("AutVer Zeile 1") << aut << "Label4_1" << QString::fromUtf8("Inhalt: Steuerung von externen Geräten über");
        QTest::newRow("AutVer zwoelf Blanks") << aut << "Label4_8" << "            die parallele Schnittstelle";
        QTest::newRow("AutVer Kontakt") << aut << "Label4_2" << QString::fromUtf8("Kontaktadresse für Anfragen");
        // The default contact lines: project, licence, where the installed
        // system keeps source notes and licence text; no e-mail address.
        QTest::newRow("AutVer Name") << aut << "Label4_3" << "YRN-WIN-Projekt";
        QTest::newRow("AutVer Lizenz") << aut << "Label4_4" << "Lizenz: GPL-3.0-or-later";
        QTest::newRow("AutVer Quellcode") << aut << "Label4_6" << "Quellcode und Lizenztext:";
        QTest::newRow("AutVer ohne EMail") << aut << "Label4_9" << "";
        QTest::newRow("Titel QueCod") << que << "" << "Information Quellcode";
        QTest::newRow("QueCod Blank am Ende")
            << que << "Label5_0" << QString::fromUtf8("Interessenten an dem bewußt einfach gehaltenen und ");
        QTest::newRow("QueCod Diskette") << que << "Label5_1" << "15,00 DM (7,00 Euro) per Diskette";
        QTest::newRow("QueCod Email") << que << "Label5_8" << "10,00 DM (5,00 Euro) per Email";
        QTest::newRow("QueCod Absender") << que << "Label5_6" << "Bitte Absender nicht vergessen!";
        QTest::newRow("QueCod 16 Blanks")
            << que << "Label4_2"
            << QString::fromUtf8("                Kontaktadresse                für den Bezug des Quellcodes");
        QTest::newRow("QueCod Name") << que << "Label4_3" << "YRN-WIN-Projekt";
        QTest::newRow("QueCod Lizenz") << que << "Label4_4" << "Lizenz: GPL-3.0-or-later";
        QTest::newRow("QueCod ohne EMail") << que << "Label4_1" << "";
    }
    void texts()
    {
        QFETCH(Mach, mach);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget* w = mach(umg_);
        if (name.isEmpty()) {
            QCOMPARE(w->windowTitle(), text);
        } else {
            auto* l = w->findChild<QLabel*>(name);
            QVERIFY(l);
            QCOMPARE(l->text(), text);
        }
        delete w;
    }

    void fontsAndPictures()
    {
        auto* aut = new frmAutVer(umg_);
        const QFont yrn = aut->Label2->font();
        QCOMPARE(yrn.pointSizeF(), 27.75);
        // Letters in the fourteen-segment cut: seven segments draw no R or N.
        QCOMPARE(QFontInfo(yrn).family(), QuaBuc);
        QCOMPARE(aut->Label2->text(), QStringLiteral("YRN"));
        const QPixmap logo = aut->Image1->pixmap();
        QVERIFY(!logo.isNull());
        QCOMPARE(logo.size(), QSize(147, 76));
        QCOMPARE(aut->size(), QSize(273, 399));
        delete aut;

        auto* que = new frmQueCod(umg_);
        QCOMPARE(que->Label5[6]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(que->Label5[6]->font().bold());
        delete que;

        QVERIFY(!QPixmap(QStringLiteral(":/yrn-win.png")).isNull());
    }

    void programWindowNotesEveryTimeAndCloses()
    {
        TesMelPra mel;
        ProUmg umg{mel};
        for (int mal = 1; mal <= 2; ++mal) {
            QPointer<QWidget> w =
                umg.reg.oeffnen(QStringLiteral("frmProAbl"), [&] { return new frmProAbl(umg); });
            QTRY_COMPARE(mel.gezeigt.size(), mal);
            QTRY_VERIFY(w.isNull());
            QVERIFY(!umg.reg.offen(QStringLiteral("frmProAbl")));
        }
        for (const TesMel& m : mel.gezeigt) {
            QCOMPARE(m.tex, QString::fromUtf8("Option in dieser Version noch nicht verfügbar.\r\n\r\n"
                                              "         Bitte bei Kontaktadresse anfragen!"));
            QCOMPARE(m.sti, MelStiOk);
            QCOMPARE(m.tit, QStringLiteral("Hinweis"));
        }
        QCOMPARE(umg.var.MelTit, QStringLiteral("Hinweis"));
        QCOMPARE(umg.var.MelSti, QStringLiteral("0"));
        const auto offen = QApplication::topLevelWidgets();
        for (QWidget* t : offen)
            QVERIFY(!qobject_cast<frmProAbl*>(t));
    }

private:
    TesMelPra mel_;
    ProUmg umg_{mel_};
};

QTEST_MAIN(TstInfofenster)
#include "tst_infofenster.moc"
