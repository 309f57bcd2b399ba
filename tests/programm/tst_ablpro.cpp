// SPDX-License-Identifier: GPL-3.0-or-later
// The window "Ablaufprogramm" on the offscreen platform: editing through
// cells and keys with undo and redo, references kept by insert, delete and
// move, loading (bad files named by line, nothing applied), saving through
// the checked save with the overwrite question, and the runner's state.
#include "UhrTes.h"
#include "support/TesMelPra.h"

#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "programm/AblSpr.h"
#include "programmfen/AblPla.h"
#include "programmfen/frmAblPro.h"
#include "shared/ProUmg.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

const QByteArray Ampel = "YRN-WIN Ablaufprogramm 1\n"
                         "sicher A0=00000000 A1=--------\n"
                         "1 A0=-----001 A1=-------- nach 3 s weiter # Rot\n"
                         "2 A0=-----011 A1=-------- nach 1 s weiter\n"
                         "3 A0=-----100 A1=-------- nach 3 s springe 1\n";

struct Stand {
    QTemporaryDir dir;
    TesMelPra mel;
    ProUmg umg{mel};
    SimMod sim;
    ModBus bus{sim};
    KanMod mod{bus};
    UhrTes uhr;
    AblLau lau{mod, uhr};
    std::unique_ptr<frmAblPro> fen;
    QString gewaehlt;  // what the file dialog answers

    Stand()
    {
        umg.proVer = dir.path();
        fen = std::make_unique<frmAblPro>(umg, lau);
        fen->dateiWahl = [this](QWidget*, const QString&, const QString&, const QString&, bool) { return gewaehlt; };
        fen->show();
    }
    QString pfad(const QString& name) const { return dir.filePath(name); }
    void schreiben(const QString& name, const QByteArray& d) const
    {
        QFile f(pfad(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(d);
    }
    QByteArray lesen(const QString& name) const
    {
        QFile f(pfad(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString text() const { return QString::fromUtf8(AblProTex(fen->programm())); }
};

}  // namespace

class TstAblPro : public QObject {
    Q_OBJECT

private slots:
    void ladenUndSpeichern()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        QCOMPARE(s.fen->tabSch->rowCount(), 3);
        QCOMPARE(s.fen->tabSch->item(0, frmAblPro::SpUeb)->text(), QStringLiteral("nach 3 s"));
        QCOMPARE(s.fen->tabSch->item(0, frmAblPro::SpKom)->text(), QStringLiteral("Rot"));
        QVERIFY(!s.fen->geaendert());
        // Unchanged, saving writes the same bytes.
        QVERIFY(s.fen->Speichern());
        QCOMPARE(s.lesen(QStringLiteral("AMPEL.ABL")), Ampel);
        QVERIFY(s.mel.gezeigt.isEmpty());
    }

    void falscheDatei()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        s.schreiben(QStringLiteral("FALSCH.ABL"), "YRN-WIN Ablaufprogramm 1\n1 A0=-------- A1=-------- nach 1 s weiter\n"
                                                  "2 A0=--x----- A1=-------- nach 1 s weiter\n"
                                                  "3 A0=-------- A1=-------- nach 1 s springe 9\n");
        QVERIFY(!s.fen->Laden(s.pfad(QStringLiteral("FALSCH.ABL"))));
        QCOMPARE(s.mel.gezeigt.size(), 1);
        const TesMel& m = s.mel.gezeigt.first();
        QCOMPARE(m.tit, QStringLiteral("Hinweis"));
        QVERIFY2(m.tex.contains(QStringLiteral("„FALSCH.ABL“ ist kein gültiges Ablaufprogramm")), qPrintable(m.tex));
        QVERIFY2(m.tex.contains(QStringLiteral("Zeile 3: „A0=--------“ erwartet")), qPrintable(m.tex));
        QVERIFY2(m.tex.contains(QStringLiteral("Zeile 4: Sprung zu Schritt 9")), qPrintable(m.tex));
        // The program shown stays as it was, and so does its file.
        QCOMPARE(s.fen->programm().schritte.size(), size_t(3));
        QCOMPARE(s.fen->pfad(), s.pfad(QStringLiteral("AMPEL.ABL")));
        // Not a regular file: named, nothing read.
        QVERIFY(!s.fen->Laden(s.dir.path()));
        QVERIFY(s.mel.gezeigt.last().tex.contains(QStringLiteral("keine gewöhnliche Datei")));
    }

    void bearbeitenRueckgaengig()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        const QString vorher = s.text();
        // A0.0 of step 1: 1 -> 0 by a click on its cell.
        s.fen->AusWec(0, frmAblPro::SpAus + 7);
        QVERIFY(s.text().contains(QLatin1String("1 A0=-----000")));
        // Keys on a cell: "-" unchanged, Space cycles, "1" sets.
        s.fen->tabSch->setFocus();
        s.fen->tabSch->setCurrentCell(1, frmAblPro::SpAus);  // A0.7 of step 2
        QTest::keyClick(s.fen->tabSch, Qt::Key_1);
        QVERIFY(s.text().contains(QLatin1String("2 A0=1----011")));
        QTest::keyClick(s.fen->tabSch, Qt::Key_Space);
        QVERIFY(s.text().contains(QLatin1String("2 A0=0----011")));
        QTest::keyClick(s.fen->tabSch, Qt::Key_Minus);
        QVERIFY(s.text().contains(QLatin1String("2 A0=-----011")));
        // A transition typed into its cell.
        s.fen->tabSch->item(2, frmAblPro::SpUeb)->setText(QStringLiteral("wenn E0.1 steigt max 2 s sonst 1"));
        QTRY_VERIFY(s.text().contains(QLatin1String("3 A0=-----100 A1=-------- wenn E0.1 steigt max 2 s sonst 1 springe 1")));
        QVERIFY(s.fen->geaendert());
        // Undo takes back each change in turn, to the file as loaded.
        while (s.fen->rueckgaengig().canUndo())
            s.fen->rueckgaengig().undo();
        QCOMPARE(s.text(), vorher);
        QVERIFY(!s.fen->geaendert());
        s.fen->rueckgaengig().redo();
        QVERIFY(s.text().contains(QLatin1String("1 A0=-----000")));
    }

    void falscheZelle_data()
    {
        QTest::addColumn<int>("spalte");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("Übergang") << int(frmAblPro::SpUeb) << QStringLiteral("nach 0 ms")
                                  << QStringLiteral("Schritt 1, Übergang: Die Zeit „0 ms“");
        QTest::newRow("Folge") << int(frmAblPro::SpFol) << QStringLiteral("springe")
                               << QStringLiteral("Schritt 1, Folge: „springe“ erwartet");
    }
    void falscheZelle()
    {
        QFETCH(int, spalte);
        QFETCH(QString, text);
        QFETCH(QString, meldung);
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        const QString vorher = s.text();
        s.fen->tabSch->item(0, spalte)->setText(text);
        QTRY_COMPARE(s.mel.gezeigt.size(), 1);
        QVERIFY2(s.mel.gezeigt.first().tex.startsWith(meldung), qPrintable(s.mel.gezeigt.first().tex));
        QCOMPARE(s.text(), vorher);
        QVERIFY(!s.fen->geaendert());
        // The cell shows the program again, not the refused text.
        QTRY_COMPARE(s.fen->tabSch->item(0, spalte)->text(),
                     spalte == frmAblPro::SpUeb ? QStringLiteral("nach 3 s") : QStringLiteral("weiter"));
    }

    // Inserting before step 1 keeps the jump of step 3 on the same step.
    void einfuegenHaeltSprung()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        s.fen->tabSch->setCurrentCell(0, 0);
        s.fen->SchEin();
        QCOMPARE(s.fen->tabSch->rowCount(), 4);
        QVERIFY(s.text().contains(QLatin1String("4 A0=-----100 A1=-------- nach 3 s springe 2")));
        s.fen->tabSch->setCurrentCell(3, 0);
        s.fen->SchHoc();
        QVERIFY(s.text().contains(QLatin1String("3 A0=-----100 A1=-------- nach 3 s springe 2")));
        s.fen->tabSch->setCurrentCell(2, 0);
        s.fen->SchDup();
        QCOMPARE(s.fen->tabSch->rowCount(), 5);
        s.fen->tabSch->setCurrentCell(0, 0);
        s.fen->SchLoe();
        QVERIFY(s.text().contains(QLatin1String("2 A0=-----100 A1=-------- nach 3 s springe 1")));
    }

    void speichernUnter()
    {
        Stand s;
        s.fen->SchEin();
        s.gewaehlt = s.pfad(QStringLiteral("neu"));
        QVERIFY(s.fen->SpeichernUnter());
        // Upper case with the ending, as the file manager names files.
        QCOMPARE(s.fen->pfad(), s.pfad(QStringLiteral("NEU.ABL")));
        QCOMPARE(s.lesen(QStringLiteral("NEU.ABL")), AblProTex(s.fen->programm()));
        QVERIFY(!s.fen->geaendert());
        // Again onto the existing file: asked; No leaves it.
        s.fen->SchEin();
        s.mel.antworten = {MelAntNein};
        QVERIFY(!s.fen->SpeichernUnter());
        QCOMPARE(s.mel.gezeigt.last().tex, QStringLiteral("Vorhandene Datei überschreiben?"));
        QCOMPARE(s.mel.gezeigt.last().tit, QStringLiteral("Nachfrage"));
        QCOMPARE(s.lesen(QStringLiteral("NEU.ABL")).count('\n'), 2);
        s.mel.antworten = {MelAntJa};
        QVERIFY(s.fen->SpeichernUnter());
        QCOMPARE(s.lesen(QStringLiteral("NEU.ABL")).count('\n'), 3);
        // A folder in the way: the checked save names it, nothing is written.
        QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("ORDNER.ABL")));
        s.gewaehlt = s.pfad(QStringLiteral("ORDNER.ABL"));
        s.mel.antworten = {MelAntJa};
        QVERIFY(!s.fen->SpeichernUnter());
        QVERIFY2(s.mel.gezeigt.last().tex.contains(QLatin1String("Verzeichnis")), qPrintable(s.mel.gezeigt.last().tex));
    }

    // A program with a jump to a step that is gone is not written: it could
    // not be read again.
    void speichernVerweigert()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        s.fen->tabSch->item(1, frmAblPro::SpFol)->setText(QStringLiteral("springe 8"));
        QTRY_VERIFY(s.fen->geaendert());
        QVERIFY(!s.fen->Speichern());
        QVERIFY(s.mel.gezeigt.last().tex.contains(QLatin1String("Schritt 2: Sprung zu Schritt 8")));
        QCOMPARE(s.lesen(QStringLiteral("AMPEL.ABL")), Ampel);
        // Nor does it run.
        s.fen->cmdSta_Click();
        QVERIFY(s.mel.gezeigt.last().tex.startsWith(QLatin1String("Das Programm startet nicht: Schritt 2")));
        QCOMPARE(s.lau.zustand(), AblZus::Gestoppt);
    }

    void lauf()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        s.fen->tabSch->setCurrentCell(1, 0);
        s.fen->HalWec();
        QVERIFY(s.fen->tabSch->item(1, frmAblPro::SpNr)->text().startsWith(QStringLiteral("●")));
        QTest::mouseClick(s.fen->cmdSta, Qt::LeftButton);
        QCOMPARE(s.lau.zustand(), AblZus::Laeuft);
        QCOMPARE(int(s.sim.ausgang(0)), 1);
        QVERIFY(!s.fen->cmdEin->isEnabled());
        QVERIFY(!(s.fen->tabSch->item(0, frmAblPro::SpUeb)->flags() & Qt::ItemIsEditable));
        s.uhr.vorstellen(1500);
        // Shown by the window's refresh, ten times a second.
        QTRY_COMPARE(s.fen->tabSch->item(0, frmAblPro::SpZeit)->text(), QStringLiteral("1,5 s"));
        QCOMPARE(s.fen->lblZus->text(), QStringLiteral("Läuft: Schritt 1 seit 1,5 s."));
        // The breakpoint halts before step 2's outputs.
        s.uhr.vorstellen(1500);
        QCOMPARE(s.lau.zustand(), AblZus::Pausiert);
        QCOMPARE(s.lau.schritt(), 2);
        QCOMPARE(s.fen->cmdPau->text(), QStringLiteral("Fortsetzen"));
        QCOMPARE(int(s.sim.ausgang(0)), 1);
        // Return on the focused button presses it.
        s.fen->cmdSch->setFocus();
        QTest::keyClick(s.fen->cmdSch, Qt::Key_Return);
        QCOMPARE(int(s.sim.ausgang(0)), 3);
        QCOMPARE(s.lau.zustand(), AblZus::Pausiert);
        s.fen->cmdSto_Click();
        QCOMPARE(int(s.sim.ausgang(0)), 0);
        QCOMPARE(s.fen->lblZus->text(), QStringLiteral("Gestoppt."));
        QVERIFY(s.fen->cmdEin->isEnabled());
    }

    // Closing with unsaved changes asks; No keeps the window open.
    void schliessen()
    {
        Stand s;
        s.fen->SchEin();
        s.mel.antworten = {MelAntNein};
        QVERIFY(!s.fen->close());
        QCOMPARE(s.mel.gezeigt.last().tit, QStringLiteral("Nachfrage"));
        s.mel.antworten = {MelAntJa};
        QVERIFY(s.fen->close());
    }

    // The runner holds the program the window shows, run or not: a remote
    // start runs what is on screen, and after a discarded close what was saved.
    void einProgramm()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        s.schreiben(QStringLiteral("ZWEI.ABL"), "YRN-WIN Ablaufprogramm 1\n1 A0=00000100 A1=-------- nach 1 s ende\n");
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        s.fen->cmdSta_Click();
        s.fen->cmdSto_Click();
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("ZWEI.ABL"))));
        QCOMPARE(s.lau.programm(), s.fen->programm());
        QVERIFY(s.lau.starten());  // as holding register 2 = 1 does
        QCOMPARE(int(s.sim.ausgang(0)), 4);
        s.lau.anhalten();
        // Edits reach the runner at once; discarding them on close takes it back.
        s.fen->AusWec(0, frmAblPro::SpAus + 6);
        QCOMPARE(s.lau.programm(), s.fen->programm());
        const AblPro bearbeitet = s.fen->programm();
        s.mel.antworten = {MelAntJa};
        QVERIFY(s.fen->close());
        QVERIFY(!(s.lau.programm() == bearbeitet));
        QCOMPARE(AblProTex(s.lau.programm()), s.lesen(QStringLiteral("ZWEI.ABL")));
    }

    // Whoever keeps the runner's file for a window opened later hears of
    // every change of it: another file, new, an example.
    void pfadGemeldet()
    {
        Stand s;
        QStringList gemeldet;
        connect(s.fen.get(), &frmAblPro::pfadGeaendert, this, [&](const QString& p) { gemeldet << QFileInfo(p).fileName(); });
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        s.fen->Neu();
        QCOMPARE(gemeldet, (QStringList{QStringLiteral("AMPEL.ABL"), QString()}));
    }

    // The small faults of the editor, one row each.
    void bedienung()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        // Undo and redo are usable only when there is something to take back.
        QVERIFY(!s.fen->cmdUnd->isEnabled());
        QVERIFY(!s.fen->cmdRed->isEnabled());
        s.fen->tabSch->setCurrentCell(0, frmAblPro::SpAus);
        s.fen->cmdAnh->click();  // appended after the last, whatever row is current
        QCOMPARE(s.fen->programm().schritte.size(), size_t(4));
        QCOMPARE(s.fen->tabSch->currentRow(), 3);
        QCOMPARE(AblFolTex(s.fen->programm().schritte[2].fol), QStringLiteral("springe 1"));
        QVERIFY(s.fen->cmdUnd->isEnabled());
        s.fen->cmdUnd->click();
        QCOMPARE(s.fen->programm().schritte.size(), size_t(3));
        QVERIFY(!s.fen->cmdUnd->isEnabled());
        QVERIFY(s.fen->cmdRed->isEnabled());
        s.fen->cmdRed->click();
        QVERIFY(!s.fen->cmdRed->isEnabled());
        // The question before discarding answers No on a careless Return.
        s.mel.antworten = {MelAntNein};
        s.fen->Neu();
        QCOMPARE(s.mel.gezeigt.last().sti, int16_t(MelStiJaNein | MelStiZweit));
        QCOMPARE(s.fen->programm().schritte.size(), size_t(4));
        // Return in an open cell editor commits it without a second edit request.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("edit")));
        s.fen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.fen.get()));
        s.fen->tabSch->setFocus();
        s.fen->tabSch->setCurrentCell(1, frmAblPro::SpKom);
        QTest::keyClick(s.fen->tabSch, Qt::Key_Return);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != s.fen->tabSch);
        QTest::keyClicks(editor, QStringLiteral("gelb"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(s.fen->programm().schritte[1].kommentar, QStringLiteral("gelb"));
    }

    // Ctrl+S does not overwrite what someone else saved meanwhile unasked.
    void speichernGeaendert()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        s.fen->AusWec(0, frmAblPro::SpAus);
        const QByteArray fremd = Ampel + "# von anderswo\n";
        s.schreiben(QStringLiteral("AMPEL.ABL"), fremd);
        s.mel.antworten = {MelAntNein};
        QVERIFY(!s.fen->Speichern());
        QVERIFY2(s.mel.gezeigt.last().tex.contains(QStringLiteral("außerhalb dieses Fensters geändert")),
                 qPrintable(s.mel.gezeigt.last().tex));
        QCOMPARE(s.mel.gezeigt.last().sti, int16_t(MelStiJaNein | MelStiZweit));
        QCOMPARE(s.lesen(QStringLiteral("AMPEL.ABL")), fremd);
        s.mel.antworten = {MelAntJa};
        QVERIFY(s.fen->Speichern());
        QCOMPARE(s.lesen(QStringLiteral("AMPEL.ABL")), AblProTex(s.fen->programm()));
        // Saved by this window: the next save asks nothing.
        const qsizetype n = s.mel.gezeigt.size();
        s.fen->AusWec(0, frmAblPro::SpAus);
        QVERIFY(s.fen->Speichern());
        QCOMPARE(s.mel.gezeigt.size(), n);
    }

    // What a screen reader is told, politely, on its own: start, breakpoint,
    // pause, going on, stop; steps at most once a second.
    void ansagen()
    {
        Stand s;
        s.schreiben(QStringLiteral("AMPEL.ABL"), Ampel);
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("AMPEL.ABL"))));
        auto* ans = s.fen->findChild<QLabel*>(QStringLiteral("lblAns"));
        QVERIFY(ans);
        s.fen->tabSch->setCurrentCell(1, 0);
        s.fen->HalWec();
        s.fen->cmdSta_Click();
        QCOMPARE(ans->text(), QStringLiteral("Gestartet."));
        s.uhr.vorstellen(3000);
        QCOMPARE(ans->text(), QStringLiteral("Haltepunkt in Schritt 2."));
        s.fen->cmdPau_Click();
        QCOMPARE(ans->text(), QStringLiteral("Fortgesetzt in Schritt 2."));
        // The next step, said a second after the last announcement.
        s.uhr.vorstellen(1000);
        QTRY_COMPARE_WITH_TIMEOUT(ans->text(), QStringLiteral("Schritt 3"), 5000);
        s.fen->cmdPau_Click();
        QCOMPARE(ans->text(), QStringLiteral("Angehalten in Schritt 3."));
        s.fen->cmdSto_Click();
        QCOMPARE(ans->text(), QStringLiteral("Gestoppt."));
        // The state line is reachable by Tab and carries its text for a reader.
        QVERIFY(s.fen->lblZus->focusPolicy() & Qt::TabFocus);
        QCOMPARE(s.fen->lblZus->accessibleDescription(), s.fen->lblZus->text());
    }

    // Short steps show their time in milliseconds.
    void kurzeZeit()
    {
        Stand s;
        s.schreiben(QStringLiteral("KURZ.ABL"), "YRN-WIN Ablaufprogramm 1\n1 A0=00000001 A1=-------- nach 20 ms weiter\n"
                                                "2 A0=00000010 A1=-------- nach 20 ms springe 1\n");
        QVERIFY(s.fen->Laden(s.pfad(QStringLiteral("KURZ.ABL"))));
        s.fen->cmdSta_Click();
        s.uhr.vorstellen(12);
        QTRY_COMPARE(s.fen->tabSch->item(0, frmAblPro::SpZeit)->text(), QStringLiteral("12 ms"));
        s.fen->cmdSto_Click();
    }

    // The chart: a click on a step selects its row; the SVG file is one an
    // XML reader takes (xmllint) with the steps in it, the PDF one page.
    void ablaufplan()
    {
        Stand s;
        QVERIFY(s.fen->Laden(QStringLiteral(YRN_BEISPIELE "/MISCHBEHAELTER.ABL")));
        AblPla* pla = s.fen->plaAbl;
        QVERIFY(pla->sizeHint().width() > 2 * pla->kasten(0).width());  // two chains side by side
        // The simultaneous branches start on one row, in two columns.
        QCOMPARE(pla->kasten(2).top(), pla->kasten(5).top());
        QVERIFY(pla->kasten(5).left() > pla->kasten(2).right());
        // The join's target is below both chains.
        QVERIFY(pla->kasten(7).top() > pla->kasten(4).bottom());
        QTest::mouseClick(pla, Qt::LeftButton, {}, pla->kasten(6).center());
        QCOMPARE(s.fen->tabSch->currentRow(), 6);

        s.gewaehlt = s.pfad(QStringLiteral("plan"));
        s.fen->PlaExp(false);
        const QByteArray svg = s.lesen(QStringLiteral("plan.svg"));
        QVERIFY(svg.contains("<svg"));
        QVERIFY(svg.contains("Stoff A einf"));
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), s.pfad(QStringLiteral("plan.svg"))});
        QVERIFY(xmllint.waitForFinished(30000));
        QCOMPARE(xmllint.exitCode(), 0);
        s.gewaehlt = s.pfad(QStringLiteral("plan.pdf"));
        s.fen->PlaExp(true);
        const QByteArray pdf = s.lesen(QStringLiteral("plan.pdf"));
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
        QVERIFY(s.mel.gezeigt.isEmpty());
        // A step appended to a chain reads back: it has a way out.
        s.fen->SchAnh();
        QCOMPARE(AblTraTex(s.fen->programm().schritte.back().tra), QStringLiteral("nach 1 s weiter"));
        QVERIFY(AblProLes(AblProTex(s.fen->programm())).pro);
    }

    void beispiele()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("share/yrn-win/beispiele")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
        QCOMPARE(frmAblPro::BeiVer(dir.filePath(QStringLiteral("bin"))),
                 QDir(dir.filePath(QStringLiteral("share/yrn-win/beispiele"))).canonicalPath());
        QTemporaryDir leer;
        QVERIFY(frmAblPro::BeiVer(leer.path()).isEmpty());
    }
};

QTEST_MAIN(TstAblPro)
#include "tst_ablpro.moc"
