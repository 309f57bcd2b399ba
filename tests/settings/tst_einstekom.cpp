// SPDX-License-Identifier: GPL-3.0-or-later
// The settings commands and the apply operations on a real channel window.
#include "bus/ModBus.h"
#include "channels/frmKanalSteu.h"
#include "settings/DatFor.h"
#include "settings/DatZug.h"
#include "settings/EinSteKom.h"
#include "settings/frmDatMan.h"
#include "shared/ProUmg.h"
#include "support/EinStePru.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString FalIni = QStringLiteral("Falsche Initialisierung! (Defaultwerte einstellen)");

struct Pruef : EinStePru {
    // False when a control refused a value; the caller checks.
    bool setzen(int16_t ein, int16_t aus, int16_t te, int16_t ta)
    {
        return kan.cheEinAutSet(ein) && kan.cheAusAutSet(aus) && kan.scrTimEinSet(te) && kan.scrTimAusSet(ta);
    }
};

}  // namespace

class TstEinSteKom : public QObject {
    Q_OBJECT
private slots:
    void grundeinstellung()
    {
        Pruef p;
        QVERIFY(p.setzen(1, 1, 500, 2000));
        QCOMPARE(p.kan.comEinHan()->text(), QStringLiteral("Start"));
        p.mel.antworten = {MelAntJa};
        p.kom.MenProEin_Click();
        QCOMPARE(p.mel.gezeigt.size(), 1);
        QCOMPARE(p.mel.gezeigt[0].tex, QStringLiteral("Soll eine Grundeinstellung vorgenommen werden?"));
        QCOMPARE(p.mel.gezeigt[0].sti, MelStiJaNein);
        QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Initialisierung"));
        QCOMPARE(p.werte(), (QList<int>{0, 0, 1, 1}));
        QCOMPARE(p.kan.comEinHan()->text(), QStringLiteral("Handbetrieb"));
        QCOMPARE(p.kan.comAusHan()->text(), QStringLiteral("Handbetrieb"));
        QCOMPARE(p.umg.var.AdrParSch, QStringLiteral("0378"));
        QCOMPARE(p.umg.var.DatArt, int16_t(2));
        QVERIFY(!p.dlg());
    }

    // "Nein" saves the values of the controls; the defaults give 512 bytes.
    void programmEinstellungenSpeichern_data()
    {
        QTest::addColumn<QList<int>>("wer");
        QTest::newRow("Vorgabe") << QList<int>{0, 0, 1, 1};
        QTest::newRow("Automatik, 6000") << QList<int>{1, 0, 6000, 250};
    }
    void programmEinstellungenSpeichern()
    {
        QFETCH(QList<int>, wer);
        Pruef p;
        p.mel.antworten = {MelAntJa, MelAntNein};
        p.kom.MenProEin_Click();
        QVERIFY(p.setzen(int16_t(wer[0]), int16_t(wer[1]), int16_t(wer[2]), int16_t(wer[3])));
        p.kom.MenProEin_Click();
        QVERIFY(p.dlg());
        const ProVar& v = p.umg.var;
        QCOMPARE((QStringList{v.EinAutWer, v.AusAutWer, v.TimEinWer, v.TimAusWer}),
                 (QStringList{QString::number(wer[0]), QString::number(wer[1]), QString::number(wer[2]),
                              QString::number(wer[3])}));
        QVERIFY(p.druecken("pro.ini", &frmDatMan::cmdDatSpe));
        QVERIFY(!p.dlg());
        const QByteArray dat = p.lesen("PRO.INI");
        QCOMPARE(dat, DatByt(ProEinTexBau("0378", v.EinAutWer, v.AusAutWer, v.TimEinWer, v.TimAusWer)).value());
        QCOMPARE(dat.size(), 512);
        QCOMPARE(dat.mid(50, 50), "0378" + QByteArray(44, ' ') + "\r\n");

        // Read back in a later run: applied once the window is active again.
        Pruef q;
        QFile::copy(PfaVer(p.tmp.path(), "PRO.INI"), PfaVer(q.tmp.path(), "PRO.INI"));
        QVERIFY(q.setzen(2, 1, 77, 88));
        q.mel.antworten = {MelAntNein};
        q.kom.MenProEin_Click();
        QVERIFY(q.druecken("PRO.INI", &frmDatMan::cmdDatLad));
        QCOMPARE(q.werte(), (QList<int>{2, 1, 77, 88}));
        q.kom.Aktivierung();
        QCOMPARE(q.werte(), wer);
        QCOMPARE(q.mel.gezeigt.size(), 1);  // only the question
    }

    void kanalBelegungSpeichernLaden()
    {
        Pruef p;
        p.umg.var.KanBelTex = QStringLiteral("vorher gelesen");
        p.kom.MenKanBel_Click();
        QVERIFY(p.umg.var.KanBelTex.isEmpty());
        QCOMPARE(p.umg.var.DatArt, int16_t(1));
        QVERIFY(p.druecken("LEER.INI", &frmDatMan::cmdDatSpe));
        QCOMPARE(p.lesen("LEER.INI").size(), 1802);

        const QString nam41 = QString(40, u'n') + QStringLiteral("Z");
        p.fel(2, 6)->setText(nam41);
        p.fel(0, 0)->setText(QStringLiteral("Not-Aus  "));
        p.kom.MenKanBel_Click();
        QVERIFY(p.druecken("NAMEN.INI", &frmDatMan::cmdDatSpe));
        QCOMPARE(p.lesen("NAMEN.INI").mid(50 * 25, 50), ("A0.6 = " + nam41).toLatin1() + "\r\n");

        p.fel(2, 6)->clear();
        p.fel(0, 0)->setText(QStringLiteral("geändert"));
        p.kom.MenKanBel_Click();
        QVERIFY(p.druecken("NAMEN.INI", &frmDatMan::cmdDatLad));
        QVERIFY(!p.dlg());
        p.kom.Aktivierung();
        QCOMPARE(p.fel(2, 6)->text(), nam41.left(40));
        QCOMPARE(p.fel(0, 0)->text(), QStringLiteral("Not-Aus") + QString(33, u' '));
        QCOMPARE(p.fel(3, 7)->text(), QString(40, u' '));

        // Saved again unchanged, the names give the same lines.
        p.fel(2, 6)->setText(nam41);
        p.kom.MenKanBel_Click();
        QVERIFY(p.druecken("NOCHMAL.INI", &frmDatMan::cmdDatSpe));
        QCOMPARE(p.lesen("NOCHMAL.INI"), p.lesen("NAMEN.INI"));
    }

    void kanalBelegungAbgelehnt_data()
    {
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("nam");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("42 Zeichen") << 2 << 3 << QString(42, u'x')
                                    << "Text:\r\n\r\nA0.3 = " + QString(42, u'x') + "\r\n\r\n ist zu lang!";
        QTest::newRow("Pfeil") << 1 << 5 << "Ventil → Tank" << "Text:\r\n\r\nE1.5 = Ventil → Tank\r\n\r\n";
        QTest::newRow("Chinesisch") << 3 << 0 << "电机" << "Text:\r\n\r\nA1.0 = 电机\r\n\r\n";
    }
    void kanalBelegungAbgelehnt()
    {
        QFETCH(int, b);
        QFETCH(int, i);
        QFETCH(QString, nam);
        Pruef p;
        p.umg.var.KanBelGes = QStringLiteral("alt");
        p.fel(b, i)->setText(nam);
        p.kom.MenKanBel_Click();
        QCOMPARE(p.mel.gezeigt.size(), 1);
        QFETCH(QString, meldung);
        QVERIFY2(p.mel.gezeigt[0].tex.startsWith(meldung), qPrintable(p.mel.gezeigt[0].tex));
        QVERIFY(p.mel.gezeigt[0].tex.contains(nam));
        QCOMPARE(p.mel.gezeigt[0].sti, MelStiOk);
        QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Hinweis"));
        QVERIFY(!p.dlg());
        QCOMPARE(p.umg.var.KanBelGes, QStringLiteral("alt"));
        QCOMPARE(p.fel(b, i)->text(), nam);  // nothing replaced
    }

    void namenAnwenden_data()
    {
        QTest::addColumn<int>("lan");   // characters of the joined text
        QTest::addColumn<int>("voll");  // fields that get 40 characters
        QTest::addColumn<int>("rest");  // characters of the next field
        QTest::newRow("2 Zeichen") << 2 << -1 << 0;
        QTest::newRow("3 Zeichen") << 3 << 0 << 0;
        QTest::newRow("endet in E0.2") << 56 + 48 * 2 + 10 - 1 << 2 << 10;
        QTest::newRow("endet in A0.0") << 920 + 38 << 16 << 39;
        QTest::newRow("vollständig") << 36 * 48 << 32 << 0;
    }
    void namenAnwenden()
    {
        QFETCH(int, lan);
        QFETCH(int, voll);
        QFETCH(int, rest);
        Pruef p;
        KanNamen namen;
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 8; ++i) {
                namen[size_t(b)][size_t(i)] = QStringLiteral("Name %1%2").arg(b).arg(i).repeated(4);
                p.fel(b, i)->setText(QStringLiteral("vorher"));
            }
        p.umg.var.KanBelTex = DatBytTex(DatByt(KanBelBau(namen).KanBelGes).value()).left(lan);
        p.kom.Aktivierung();
        for (int k = 0; k < 32; ++k) {
            const QString t = p.fel(k / 8, k % 8)->text();
            if (voll < 0)
                QCOMPARE(t, QStringLiteral("vorher"));
            else if (k < voll)
                QCOMPARE(t, namen[size_t(k / 8)][size_t(k % 8)].leftJustified(40).left(40));
            else if (k == voll)
                QCOMPARE(t, namen[size_t(k / 8)][size_t(k % 8)].leftJustified(40).left(rest));
            else
                QCOMPARE(t, QString());
        }
        QVERIFY(p.mel.gezeigt.isEmpty());
    }

    void anwendenSchrittweise_data()
    {
        QTest::addColumn<QStringList>("gel");
        QTest::addColumn<QList<int>>("wer");
        QTest::addColumn<bool>("meldung");
        QTest::newRow("alle gut, Blanks") << QStringList{" 1", "0", "1 2 ", "6000"} << QList<int>{1, 0, 12, 6000}
                                         << false;
        QTest::newRow("grau, dann zu groß") << QStringList{"2", "1", "6001", "5"} << QList<int>{2, 1, 33, 44}
                                           << true;
        QTest::newRow("Ausgang 3") << QStringList{"1", "3", "500", "700"} << QList<int>{1, 1, 33, 44} << true;
        QTest::newRow("keine Zahl, Intervall 0") << QStringList{"E", "E", "E0.6", "E1.1"}
                                                 << QList<int>{0, 0, 33, 44} << true;
        QTest::newRow("außerhalb 16 Bit") << QStringList{"0", "0", "40000", "1"} << QList<int>{0, 0, 33, 44}
                                          << true;
        QTest::newRow("letzter Schritt") << QStringList{"0", "1", "2.5", "-1"} << QList<int>{0, 1, 2, 44}
                                         << true;
    }
    void anwendenSchrittweise()
    {
        QFETCH(QStringList, gel);
        Pruef p;
        QVERIFY(p.setzen(1, 1, 33, 44));
        ProVar& v = p.umg.var;
        v.EinAutWer = gel[0];
        v.AusAutWer = gel[1];
        v.TimEinWer = gel[2];
        v.TimAusWer = gel[3];
        v.EinGel = 1;
        p.kom.Aktivierung();
        QCOMPARE(v.EinGel, int16_t(0));
        QFETCH(QList<int>, wer);
        QCOMPARE(p.werte(), wer);
        QCOMPARE(p.kan.comEinHan()->text(), p.kan.cheEinAutWer() == 1 ? "Start" : "Handbetrieb");
        QFETCH(bool, meldung);
        if (meldung) {
            QCOMPARE(p.mel.gezeigt.size(), 1);
            QCOMPARE(p.mel.gezeigt[0].tex, FalIni);
            QCOMPARE(p.mel.gezeigt[0].sti, MelStiOk);
            QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Hinweis"));
        } else {
            QVERIFY(p.mel.gezeigt.isEmpty());
        }
        QCOMPARE(v.TimEinWer, gel[2]);  // the read strings stay
    }

    void kanalDateiAlsProgrammEinstellungen()
    {
        Pruef p;
        QVERIFY(p.setzen(1, 1, 33, 44));
        p.kom.MenKanBel_Click();
        QVERIFY(p.druecken("KANAL.INI", &frmDatMan::cmdDatSpe));
        p.mel.antworten = {MelAntNein};
        p.kom.MenProEin_Click();
        QVERIFY(p.druecken("KANAL.INI", &frmDatMan::cmdDatLad));
        QCOMPARE(p.umg.var.EinGel, int16_t(1));
        p.kom.Aktivierung();
        QCOMPARE(p.werte(), (QList<int>{0, 0, 33, 44}));
        QCOMPARE(p.mel.gezeigt.last().tex, FalIni);
    }

    // Program settings apply once per read; names at every activation until
    // "&Kanalbelegung" runs again.
    void aktivierung()
    {
        Pruef p;
        ProVar& v = p.umg.var;
        v.EinAutWer = "1";
        v.AusAutWer = "0";
        v.TimEinWer = "100";
        v.TimAusWer = "200";
        v.EinGel = 1;
        KanNamen namen;
        namen[1][4] = QStringLiteral("Lichtschranke");
        v.KanBelTex = DatBytTex(DatByt(KanBelBau(namen).KanBelGes).value());

        p.kom.Aktivierung();
        QCOMPARE(p.werte(), (QList<int>{1, 0, 100, 200}));
        QCOMPARE(p.kan.comEinHan()->text(), QStringLiteral("Start"));
        QCOMPARE(p.fel(1, 4)->text().trimmed(), QStringLiteral("Lichtschranke"));

        QVERIFY(p.kan.cheEinAutSet(0));
        p.fel(1, 4)->setText(QStringLiteral("bearbeitet"));
        p.kom.Aktivierung();
        QCOMPARE(p.kan.cheEinAutWer(), int16_t(0));
        QCOMPARE(p.fel(1, 4)->text().trimmed(), QStringLiteral("Lichtschranke"));

        p.kom.MenKanBel_Click();
        p.dlg()->close();
        p.fel(1, 4)->setText(QStringLiteral("bearbeitet"));
        p.kom.Aktivierung();
        QCOMPARE(p.fel(1, 4)->text(), QStringLiteral("bearbeitet"));
        QVERIFY(p.mel.gezeigt.isEmpty());
    }
};

QTEST_MAIN(TstEinSteKom)
#include "tst_einstekom.moc"
