// SPDX-License-Identifier: GPL-3.0-or-later
#include "portdialog/AdrLog.h"
#include "portdialog/frmParSch.h"
#include "shared/ProUmg.h"
#include "support/TesMelPra.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

class TstPortdialog : public QObject {
    Q_OBJECT
private slots:
    void neueinstellung_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("adr");
        QTest::addColumn<QString>("dez");
        QTest::newRow("3bc") << "3bc" << "3BC" << "03BC" << "956";
        QTest::newRow("abcd") << "abcd" << "ABCD" << "ABCD" << "-21555";
        QTest::newRow("FFFF") << "FFFF" << "FFFF" << "FFFF" << "-1";
        QTest::newRow("8000") << "8000" << "8000" << "8000" << "-32768";
        QTest::newRow("7FFF") << "7FFF" << "7FFF" << "7FFF" << "32767";
        QTest::newRow("leer") << "" << "" << "0000" << "0";
        QTest::newRow("eine Ziffer") << "1" << "1" << "0001" << "1";
        QTest::newRow("fuenf gueltig") << "03780" << "0378" << "0378" << "888";
        QTest::newRow("fuenf ungueltig") << "zzzzz" << "0378" << "0378" << "888";
        QTest::newRow("03g8") << "03g8" << "0378" << "0378" << "888";
        QTest::newRow("Punkt") << "3.78" << "0378" << "0378" << "888";
        QTest::newRow("Minus") << "3-78" << "0378" << "0378" << "888";
        QTest::newRow("Paragraph") << QString::fromUtf8("3§") << "0378" << "0378" << "888";
        QTest::newRow("Backslash") << "\\378" << "0378" << "0378" << "888";
        QTest::newRow("Z am Ende") << "378z" << "0378" << "0378" << "888";
        // Neither hex digit nor refused: accepted, the value stops there.
        QTest::newRow("Blank") << "3 78" << "3 78" << "3 78" << "3";
        QTest::newRow("Raute vorn") << "#378" << "#378" << "#378" << "0";
        QTest::newRow("Plus") << "37+" << "37+" << "037+" << "55";
        QTest::newRow("Unterstrich") << "_1" << "_1" << "00_1" << "0";
        QTest::newRow("Umlaut") << QString::fromUtf8("ä1") << QString::fromUtf8("Ä1") << QString::fromUtf8("00Ä1")
                                << "0";
        // Capitals that are one Windows-1252 character only: the setting
        // must be storable in a settings file.
        QTest::newRow("Mikro bleibt") << QString::fromUtf8("µ1") << QString::fromUtf8("µ1")
                                      << QString::fromUtf8("00µ1") << "0";
        QTest::newRow("sz bleibt") << QString::fromUtf8("aßb") << QString::fromUtf8("AßB")
                                   << QString::fromUtf8("0AßB") << "10";
        QTest::newRow("y Trema wird gross") << QString::fromUtf8("ÿ") << QString::fromUtf8("Ÿ")
                                            << QString::fromUtf8("000Ÿ") << "0";
        QTest::newRow("Griechisch bleibt") << QString::fromUtf8("α") << QString::fromUtf8("α")
                                           << QString::fromUtf8("000α") << "0";
    }
    void neueinstellung()
    {
        QFETCH(QString, eingabe);
        QFETCH(QString, feld);
        QFETCH(QString, adr);
        QFETCH(QString, dez);
        const AdrNeu neu = AdrNeuEin(eingabe);
        QCOMPARE(neu.feld, feld);
        QCOMPARE(neu.AdrParSch, adr);
        QCOMPARE(neu.dez, dez);
    }

    void refusedSetIsExact()
    {
        QCOMPARE(UngHexZei, QString::fromUtf8("<>?*|.,!§$%&/()=-\\GHIJKLMNOPQRSTUVWXYZ"));
        QCOMPARE(UngHexZei.size(), 38);
    }

    void dezimalwert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("wert");
        QTest::newRow("0378") << "0378" << 888;
        QTest::newRow("klein") << "03bc" << 956;
        QTest::newRow("leer") << "" << 0;
        QTest::newRow("8001") << "8001" << -32767;
    }
    void dezimalwert()
    {
        QFETCH(QString, text);
        QFETCH(int, wert);
        QCOMPARE(int(AdrDezWer(text)), wert);
    }

    void openingAppliesLengthRule_data()
    {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<QString>("dez");
        QTest::newRow("leer beim ersten Oeffnen") << "" << "0378" << "888";
        QTest::newRow("drei Zeichen") << "3BC" << "0378" << "888";
        QTest::newRow("fuenf Zeichen") << "03BC0" << "0378" << "888";
        QTest::newRow("vier Zeichen bleiben") << "03BC" << "03BC" << "956";
    }
    void openingAppliesLengthRule()
    {
        QFETCH(QString, vorher);
        QFETCH(QString, nachher);
        QFETCH(QString, dez);
        QWidget kan;
        kan.move(123, 77);
        umg_.var.AdrParSch = vorher;
        auto* dlg = new frmParSch(umg_, &kan);
        QCOMPARE(umg_.var.AdrParSch, nachher);
        QCOMPARE(dlg->txtHexWer->text(), nachher);
        QCOMPARE(dlg->txtDezWer->text(), dez);
        QCOMPARE(dlg->pos(), kan.pos());
        delete dlg;
    }

    void focusAndTabOrder()
    {
        umg_.var.AdrParSch = QStringLiteral("0378");
        auto* dlg = new frmParSch(umg_, nullptr);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        QCOMPARE(QApplication::focusWidget(), dlg->cmdForSch);
        QCOMPARE(dlg->cmdForSch->nextInFocusChain(), dlg->cmdNeuParSch);
        QCOMPARE(dlg->cmdNeuParSch->nextInFocusChain(), dlg->txtHexWer);
        QCOMPARE(dlg->txtHexWer->nextInFocusChain(), dlg->cmdParSch);
        QVERIFY(!dlg->txtDezWer->isEnabled());
        QVERIFY(dlg->txtHexWer->isEnabled());
        delete dlg;
    }

    void buttonsThroughClicks()
    {
        umg_.var.AdrParSch = QStringLiteral("0378");
        QPointer<frmParSch> dlg = new frmParSch(umg_, nullptr);
        umg_.reg.uebernehmen(dlg);
        dlg->show();
        dlg->txtHexWer->setText(QStringLiteral("3bc"));
        QTest::mouseClick(dlg->cmdNeuParSch, Qt::LeftButton);
        QCOMPARE(dlg->txtHexWer->text(), QStringLiteral("3BC"));
        QCOMPARE(umg_.var.AdrParSch, QStringLiteral("03BC"));
        QCOMPARE(dlg->txtDezWer->text(), QStringLiteral("956"));
        QVERIFY(dlg->isVisible());  // stays open

        QTest::mouseClick(dlg->cmdParSch, Qt::LeftButton);
        QCOMPARE(dlg->txtHexWer->text(), QStringLiteral("0378"));
        QCOMPARE(dlg->txtDezWer->text(), QStringLiteral("888"));
        QTest::mouseClick(dlg->cmdForSch, Qt::LeftButton);
        QTRY_VERIFY(dlg.isNull());  // unloaded
        QCOMPARE(umg_.var.AdrParSch, QStringLiteral("0378"));
    }

    void typedEntryWithoutConfirmIsLost()
    {
        umg_.var.AdrParSch = QStringLiteral("03BC");
        QPointer<frmParSch> dlg = new frmParSch(umg_, nullptr);
        umg_.reg.uebernehmen(dlg);
        dlg->show();
        dlg->txtHexWer->selectAll();
        QTest::keyClicks(dlg->txtHexWer, QStringLiteral("2f8"));
        QCOMPARE(dlg->txtHexWer->text(), QStringLiteral("2f8"));
        dlg->cmdForSch_Click();
        QTRY_VERIFY(dlg.isNull());
        QCOMPARE(umg_.var.AdrParSch, QStringLiteral("03BC"));

        // The next opening starts from the setting again.
        auto* neu = new frmParSch(umg_, nullptr);
        QCOMPARE(neu->txtHexWer->text(), QStringLiteral("03BC"));
        delete neu;
    }

private:
    TesMelPra mel_;
    ProUmg umg_{mel_};
};

QTEST_MAIN(TstPortdialog)
#include "tst_portdialog.moc"
