// SPDX-License-Identifier: GPL-3.0-or-later
// Overlong and pasted texts in the fields a user fills: the 32 name fields,
// the file name of the file manager and the port address. Every one ends in
// the written behaviour or a clear message, and no file is lost or written
// under another name.
#include "bus/ModBus.h"
#include "channels/frmKanalSteu.h"
#include "portdialog/frmParSch.h"
#include "settings/DatFor.h"
#include "settings/DatZug.h"
#include "settings/EinSteKom.h"
#include "settings/frmDatMan.h"
#include "shared/ProUmg.h"
#include "support/EinStePru.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Pruef : EinStePru {
    Pruef()
    {
        umg.var.AdrParSch = QStringLiteral("0378");
    }
    QStringList eintraege() const
    {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Puts text into a field as a paste from the clipboard does.
void Einfuegen(QLineEdit* feld, const QString& text)
{
    QApplication::clipboard()->setText(text);
    feld->clear();
    feld->setFocus();
    feld->paste();
}

// Texts as a paste can bring them. "datei": whether a settings file can
// hold the text (Windows-1252, no line break).
void Steuerzeichen()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("datei");
    QTest::newRow("Tabulator") << QStringLiteral("A\tB") << true;
    QTest::newRow("CR LF") << QStringLiteral("A\r\nB") << false;
    QTest::newRow("LF") << QStringLiteral("AB\n") << false;
    QTest::newRow("NUL") << QString::fromUtf16(u"A\u0000B", 3) << true;
    QTest::newRow("Escape-Folge") << QStringLiteral("\x1B[2J") << true;
    QTest::newRow("Rückschritt, Glocke, DEL") << QStringLiteral("\b\a\x7F") << true;
    QTest::newRow("C1-Steuerzeichen") << QStringLiteral("A\u0085\u009BB") << false;
}

}  // namespace

class TstEingaben : public QObject {
    Q_OBJECT
private slots:
    // A name of 10,000 characters is reported as too long at Enter and by
    // "&Kanalbelegung", which then opens no file manager; the field keeps it.
    void langerName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Buchstaben") << QString(10000, u'x');
        QTest::newRow("Umlaute und Blanks") << QStringLiteral("Ä ö ü ß ").repeated(1250);
        QTest::newRow("Steuerzeichen") << QStringLiteral("\tA\x01").repeated(3334);
    }
    void langerName()
    {
        QFETCH(QString, name);
        Pruef p;
        QLineEdit* f = p.fel(2, 5);
        f->setText(name);
        QCOMPARE(f->text(), name);  // the field sets no limit of its own
        f->setFocus();
        p.kan.txtKan_KeyDown(2, 5, 13, 0);
        QCOMPARE(p.mel.gezeigt.size(), 1);
        QCOMPARE(p.mel.gezeigt[0].tex, QStringLiteral("Text:\r\n\r\n") + name + QStringLiteral("\r\n\r\n ist zu lang!"));
        QCOMPARE(p.mel.gezeigt[0].sti, MelStiOk);
        QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Hinweis"));

        p.kom.MenKanBel_Click();
        QVERIFY(!p.dlg());
        QCOMPARE(p.mel.gezeigt.size(), 2);
        QVERIFY(p.mel.gezeigt[1].tex.contains(QStringLiteral("A0.5 = ") + name));
        QCOMPARE(p.mel.gezeigt[1].tit, QStringLiteral("Hinweis"));
        QCOMPARE(f->text(), name);
        QVERIFY(p.eintraege().isEmpty());
    }

    // Pasted into a name field: saved and read back unchanged, or, where
    // the file format cannot hold it, reported with no file manager opened.
    void nameEingefuegt_data() { Steuerzeichen(); }
    void nameEingefuegt()
    {
        QFETCH(QString, text);
        QFETCH(bool, datei);
        Pruef p;
        QLineEdit* f = p.fel(1, 3);
        Einfuegen(f, text);
        const QString feld = f->text();
        QCOMPARE(feld, text);  // a paste keeps every character

        p.kom.MenKanBel_Click();
        if (!datei) {
            QVERIFY(!p.dlg());
            QCOMPARE(p.mel.gezeigt.size(), 1);
            QVERIFY(p.mel.gezeigt[0].tex.contains(QStringLiteral("enthält Zeichen")));
            return;
        }
        QVERIFY(p.mel.gezeigt.isEmpty());
        p.dlg()->txtDatNam->setText(QStringLiteral("NAMEN.INI"));
        QVERIFY(p.druecken(&frmDatMan::cmdDatSpe));
        QVERIFY(!p.dlg());

        f->setText(QStringLiteral("anders"));
        p.kom.MenKanBel_Click();
        p.dlg()->txtDatNam->setText(QStringLiteral("NAMEN.INI"));
        QVERIFY(p.druecken(&frmDatMan::cmdDatLad));
        p.kom.Aktivierung();
        QCOMPARE(f->text(), feld.leftJustified(40));
    }

    // Pasted into the file name: saving writes a file of exactly that name
    // or says that it could not; it never writes under a cut-off name, and
    // an existing file is kept. Loading such a name finds nothing and keeps
    // the dialog open.
    void dateinameEingefuegt_data() { Steuerzeichen(); }
    void dateinameEingefuegt()
    {
        QFETCH(QString, text);
        Pruef p;
        QFile alt(PfaVer(p.tmp.path(), QStringLiteral("A")));
        QVERIFY(alt.open(QIODevice::WriteOnly));
        alt.write("bleibt");
        alt.close();

        p.kom.MenKanBel_Click();
        Einfuegen(p.dlg()->txtDatNam, text + QStringLiteral(".INI"));
        const QString nam = p.dlg()->txtDatNam->text().toUpper();
        QVERIFY(p.druecken(&frmDatMan::cmdDatSpe));
        QStringList erw{QStringLiteral("A")};
        if (p.dlg()) {
            QCOMPARE(p.mel.gezeigt.size(), 1);
            QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Hinweis"));
            QVERIFY(p.druecken(&frmDatMan::cmdAbb));
        } else {
            QVERIFY(p.mel.gezeigt.isEmpty());
            erw << nam;
            QFile neu(PfaVer(p.tmp.path(), nam));
            QVERIFY(neu.open(QIODevice::ReadOnly));
            QCOMPARE(neu.readAll().size(), 1802);
        }
        erw.sort();
        QStringList ist = p.eintraege();
        ist.sort();
        QCOMPARE(ist, erw);
        QFile wieder(PfaVer(p.tmp.path(), QStringLiteral("A")));
        QVERIFY(wieder.open(QIODevice::ReadOnly));
        QCOMPARE(wieder.readAll(), QByteArray("bleibt"));

        // Loading a name that exists in no file.
        p.kom.MenKanBel_Click();
        Einfuegen(p.dlg()->txtDatNam, QStringLiteral("X") + text + QStringLiteral(".INI"));
        QVERIFY(p.druecken(&frmDatMan::cmdDatLad));
        QVERIFY(p.dlg());
        QCOMPARE(p.umg.var.KanBelTex, QString());
        QVERIFY(p.druecken(&frmDatMan::cmdAbb));
    }

    // A file name of 10,000 characters: save refuses it with the input
    // message, load finds nothing, delete asks and then closes.
    void langerDateiname()
    {
        Pruef p;
        const QString nam = QString(10000, u'N');
        p.kom.MenKanBel_Click();
        p.dlg()->txtDatNam->setText(nam);
        QVERIFY(p.druecken(&frmDatMan::cmdDatSpe));
        QVERIFY(p.dlg());
        QCOMPARE(p.mel.gezeigt.size(), 1);
        QCOMPARE(p.mel.gezeigt[0].tex, QStringLiteral("Bitte Eingabe kontrollieren"));
        QVERIFY(p.druecken(&frmDatMan::cmdDatLad));
        QVERIFY(p.dlg());
        QCOMPARE(p.mel.gezeigt.size(), 1);
        p.mel.antworten = {MelAntJa};
        QVERIFY(p.druecken(&frmDatMan::cmdDatLös));
        QVERIFY(!p.dlg());
        QCOMPARE(p.mel.gezeigt.size(), 2);
        QCOMPARE(p.mel.gezeigt[1].tex, QStringLiteral("Datei ") + nam + QStringLiteral(" löschen?"));
        QVERIFY(p.eintraege().isEmpty());
    }

    // Pasted into the port address: the setting stays four characters, and a
    // program-settings file saved with it reads back to the same setting and
    // the same values, or the save is refused with a message.
    void adresseEingefuegt_data()
    {
        Steuerzeichen();
        QTest::newRow("10.000 Zeichen") << QString(10000, u'3') << true;
    }
    void adresseEingefuegt()
    {
        QFETCH(QString, text);
        QFETCH(bool, datei);
        Pruef p;
        frmParSch dlg(p.umg, &p.kan);
        Einfuegen(dlg.txtHexWer, text);
        dlg.cmdNeuParSch->click();
        const QString adr = p.umg.var.AdrParSch;
        QCOMPARE(adr.size(), 4);
        if (text.size() > 4)
            QCOMPARE(adr, QStringLiteral("0378"));

        QVERIFY(p.kan.cheEinAutSet(1) && p.kan.scrTimEinSet(250) && p.kan.scrTimAusSet(6000));
        p.mel.antworten = {MelAntNein};
        p.kom.MenProEin_Click();
        if (p.dlg()) {
            p.dlg()->txtDatNam->setText(QStringLiteral("PRO.INI"));
            QVERIFY(p.druecken(&frmDatMan::cmdDatSpe));
        }
        const bool abgelehnt = p.mel.gezeigt.size() == 2;
        QCOMPARE(abgelehnt, !datei && text.size() <= 4);
        if (abgelehnt) {
            QCOMPARE(p.mel.gezeigt[1].tit, QStringLiteral("Hinweis"));
            QVERIFY(p.eintraege().isEmpty());
            return;
        }
        QVERIFY(!p.dlg());

        Pruef q;
        QFile::copy(PfaVer(p.tmp.path(), QStringLiteral("PRO.INI")), PfaVer(q.tmp.path(), QStringLiteral("PRO.INI")));
        q.mel.antworten = {MelAntNein};
        q.kom.MenProEin_Click();
        q.dlg()->txtDatNam->setText(QStringLiteral("PRO.INI"));
        QVERIFY(q.druecken(&frmDatMan::cmdDatLad));
        q.kom.Aktivierung();
        QCOMPARE(q.umg.var.AdrParSch, adr);
        QCOMPARE((QList<int>{q.kan.cheEinAutWer(), q.kan.cheAusAutWer(), q.kan.scrTimEin()->value(),
                             q.kan.scrTimAus()->value()}),
                 (QList<int>{1, 0, 250, 6000}));
        QCOMPARE(q.mel.gezeigt.size(), 1);  // only the question
    }
};

QTEST_MAIN(TstEingaben)
#include "tst_eingaben.moc"
