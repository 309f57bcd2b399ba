// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/Farben.h"
#include "shared/FenReg.h"
#include "shared/KodWin.h"
#include "shared/MelBox.h"
#include "shared/ProVar.h"
#include "shared/WerTex.h"
#include "support/BoxBed.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// A desktop style that puts icons on dialog buttons, as some do.
class SymSti final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }
};

class TstShared : public QObject {
    Q_OBJECT
private slots:
    void wertTexte_data()
    {
        QTest::addColumn<int>("wert");
        QTest::addColumn<QString>("dez");
        QTest::addColumn<QString>("hex");
        QTest::newRow("0") << 0 << " 0" << "00";
        QTest::newRow("3") << 3 << " 3" << "03";
        QTest::newRow("15") << 15 << " 15" << "0F";
        QTest::newRow("16") << 16 << " 16" << "10";
        QTest::newRow("165") << 165 << " 165" << "A5";
        QTest::newRow("255") << 255 << " 255" << "FF";
    }
    void wertTexte()
    {
        QFETCH(int, wert);
        QFETCH(QString, dez);
        QFETCH(QString, hex);
        QCOMPARE(DezTex(wert), dez);
        QCOMPARE(HexTex(wert), hex);
    }

    // Every byte gives one character; where Windows-1252 differs from
    // Latin-1 the table decides, its unassigned bytes keep their value.
    void kodWin_data()
    {
        QTest::addColumn<QByteArray>("byt");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII and CR LF") << QByteArray("A0 z\r\n") << QStringLiteral("A0 z\r\n");
        QTest::newRow("umlauts") << QByteArray("\xe4\xf6\xfc\xdf\xc4") << QStringLiteral("äöüßÄ");
        QTest::newRow("euro and quotes") << QByteArray("\x80\x84\x93\x96") << QStringLiteral("€„“–");
        QTest::newRow("edges of the table") << QByteArray("\x7f\x9f\xa0\xff")
                                            << (QString(QChar(0x7F)) + QChar(0x178) + QChar(0xA0) + QChar(0xFF));
        QTest::newRow("unassigned") << QByteArray("\x81\x8d\x8f\x90\x9d")
                                    << QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d");
        QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void kodWin()
    {
        QFETCH(QByteArray, byt);
        QTEST(KodWinLes(byt), "text");
    }

    void palette()
    {
        QCOMPARE(PalFar(FarWei), QColor(255, 255, 255));
        QCOMPARE(PalFar(FarBla), QColor(0, 0, 255));
        QCOMPARE(PalFar(FarRot), QColor(255, 0, 0));
    }

    void fensterEinmalUndAktivierung()
    {
        FenReg reg;
        int erzeugt = 0;
        auto mach = [&] { ++erzeugt; return new QWidget; };
        QWidget* a = reg.oeffnen(QStringLiteral("frmA"), mach);
        QWidget* b = reg.oeffnen(QStringLiteral("frmA"), mach);
        QCOMPARE(a, b);
        QCOMPARE(erzeugt, 1);
        QVERIFY(a->testAttribute(Qt::WA_DeleteOnClose));

        QSignalSpy spy(&reg, &FenReg::aktiviert);
        QWidget haupt;
        haupt.setObjectName(QStringLiteral("frmHaupt"));
        reg.anmelden(&haupt);
        QEvent akt(QEvent::WindowActivate);
        QApplication::sendEvent(&haupt, &akt);
        QApplication::sendEvent(a, &akt);
        QApplication::sendEvent(&haupt, &akt);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(1).at(0).value<QWidget*>(), a);
        QCOMPARE(spy.at(1).at(1).value<QWidget*>(), &haupt);
        QCOMPARE(spy.at(2).at(0).value<QWidget*>(), &haupt);
        QCOMPARE(spy.at(2).at(1).value<QWidget*>(), a);

        a->close();  // unloaded: the next opening makes a new window
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!reg.offen(QStringLiteral("frmA")));
        reg.oeffnen(QStringLiteral("frmA"), mach)->close();
        QCOMPARE(erzeugt, 2);
    }

    // The real message box: no icon, text-only buttons even where the style
    // would put icons on them, the answer codes.
    void meldungsfenster_data()
    {
        QTest::addColumn<int>("stil");
        QTest::addColumn<int>("knopf");
        QTest::addColumn<int>("antwort");
        QTest::newRow("Hinweis OK") << 0 << int(QMessageBox::Ok) << int(MelAntOk);
        QTest::newRow("Frage Ja") << 4 << int(QMessageBox::Yes) << int(MelAntJa);
        QTest::newRow("Frage Nein") << 4 << int(QMessageBox::No) << int(MelAntNein);
    }
    void meldungsfenster()
    {
        QFETCH(int, stil);
        QFETCH(int, knopf);
        QFETCH(int, antwort);
        QString titel, text;
        QMessageBox::Icon symbol = QMessageBox::Warning;
        QMessageBox::StandardButtons knoepfe;
        QStringList symKno;  // buttons that carry an icon
        QApplication::setStyle(new SymSti);
        BoxBedienen([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                if (!b->icon().isNull())
                    symKno << b->text();
            titel = box->windowTitle();
            text = box->text();
            symbol = box->icon();
            knoepfe = box->standardButtons();
            if (QAbstractButton* k = box->button(QMessageBox::StandardButton(knopf)))
                k->click();
        });
        ProVar var;
        var.MelTex = QStringLiteral("Datei TEST.INI löschen?");
        var.MelSti = QString::number(stil);
        var.MelTit = QStringLiteral("Nachfrage");
        QtMelPra mel;
        QCOMPARE(int(MelZei(var, mel, nullptr)), antwort);
        QCOMPARE(titel, var.MelTit);
        QCOMPARE(text, var.MelTex);
        QCOMPARE(symbol, QMessageBox::NoIcon);
        QCOMPARE(symKno, QStringList());
        QCOMPARE(knoepfe, stil == 4 ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

QTEST_MAIN(TstShared)
#include "tst_shared.moc"
