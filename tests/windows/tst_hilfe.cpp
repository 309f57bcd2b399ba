// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/ProUmg.h"
#include "support/TesMelPra.h"
#include "windows/HilTex.h"
#include "windows/frmHarMod.h"
#include "windows/frmSofMod.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// False when the file could not be written; the caller checks.
bool Schreiben(const QString& pfad, const QByteArray& daten)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(daten) == daten.size();
}

}  // namespace

class TstHilfe : public QObject {
    Q_OBJECT
private slots:
    void fieldText_data()
    {
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<QString>("feld");
        QTest::newRow("leer") << QByteArray() << "";
        QTest::newRow("a b c") << QByteArray("a\r\nb\r\nc\r\n") << " a\r\n b\r\n c\r\n";
        QTest::newRow("Leerzeile") << QByteArray("a\r\n\r\nb\r\n") << " a\r\n \r\n b\r\n";
        QTest::newRow("nur eine Leerzeile") << QByteArray("\r\n") << " \r\n";
        QTest::newRow("letzte Zeile ohne Ende") << QByteArray("a\r\nb") << " a\r\n b\r\n";
        QTest::newRow("LF allein") << QByteArray("a\nb\n") << " a\r\n b\r\n";
        QTest::newRow("CR allein") << QByteArray("a\rb\r") << " a\r\n b\r\n";
        QTest::newRow("Blanks bleiben") << QByteArray("  x  \r\n") << "   x  \r\n";
        QTest::newRow("Windows-1252") << QByteArray("f\xFCr \x80 \x84Gr\xFC\xDF\x93\r\n")
                                      << QString::fromUtf8(" für € „Grüß“\r\n");
    }
    void fieldText()
    {
        QFETCH(QByteArray, datei);
        QFETCH(QString, feld);
        QCOMPARE(HilTexAus(datei), feld);

        // The same through the window: the field shows the lines.
        QTemporaryDir dir;
        QVERIFY(Schreiben(dir.filePath(QStringLiteral("YRN-HSW.txt")), datei));
        umg_.proVer = dir.path();
        auto* w = new frmSofMod(umg_, nullptr);
        QCOMPARE(w->FelTex(), feld);
        QString anzeige = feld;
        anzeige.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QCOMPARE(w->txtHilSof->toPlainText(), anzeige);
        delete w;
    }

    void eachWindowReadsItsFile()
    {
        QTemporaryDir dir;
        QVERIFY(Schreiben(dir.filePath(QStringLiteral("YRN-HSW.txt")), "Programm\r\n"));
        QVERIFY(Schreiben(dir.filePath(QStringLiteral("YRN-HHW.txt")), "Modul\r\n"));
        umg_.proVer = dir.path();
        QWidget kan;
        kan.move(40, 30);

        auto* sof = new frmSofMod(umg_, &kan);
        QCOMPARE(sof->windowTitle(), QString::fromUtf8("Erläuterungen zum Softwaremodul"));
        QCOMPARE(sof->txtHilSof->objectName(), QStringLiteral("txtHilSof"));
        QCOMPARE(sof->FelTex(), QStringLiteral(" Programm\r\n"));
        QCOMPARE(sof->pos(), kan.pos());

        QPointer<frmHarMod> har = new frmHarMod(umg_, &kan);
        umg_.reg.uebernehmen(har);
        QCOMPARE(har->windowTitle(), QString::fromUtf8("Erläuterungen zum Hardwaremodul"));
        QCOMPARE(har->txtHilHar->objectName(), QStringLiteral("txtHilHar"));
        QCOMPARE(har->FelTex(), QStringLiteral(" Modul\r\n"));
        QCOMPARE(har->pos(), kan.pos());

        // Editable, fixed pitch, the button has the focus.
        QVERIFY(!har->txtHilHar->isReadOnly());
        QVERIFY(QFontInfo(har->txtHilHar->font()).fixedPitch());
        har->show();
        QVERIFY(QTest::qWaitForWindowActive(har));
        QCOMPARE(QApplication::focusWidget(), har->cmdSchließen);
        QTest::mouseClick(har->cmdSchließen, Qt::LeftButton);
        QTRY_VERIFY(har.isNull());
        delete sof;
    }

    void missingOrUnreadableFileGivesNote_data()
    {
        QTest::addColumn<bool>("alsVerzeichnis");
        QTest::addColumn<QString>("wort");
        QTest::newRow("fehlt") << false << "nicht gefunden";
        QTest::newRow("nicht lesbar") << true << "kann nicht gelesen werden";
    }
    void missingOrUnreadableFileGivesNote()
    {
        QFETCH(bool, alsVerzeichnis);
        QFETCH(QString, wort);
        QTemporaryDir dir;
        if (alsVerzeichnis)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("YRN-HHW.txt")));
        umg_.proVer = dir.path();
        auto* w = new frmHarMod(umg_, nullptr);
        const QString text = w->txtHilHar->toPlainText();
        QVERIFY2(text.contains(wort), qPrintable(text));
        QVERIFY(text.contains(dir.filePath(QStringLiteral("YRN-HHW.txt"))));
        QVERIFY(!text.contains(QLatin1Char('\n')));
        delete w;
    }

    void filePath()
    {
        QTemporaryDir dir;
        const QString bin = dir.filePath(QStringLiteral("bin"));
        const QString share = dir.filePath(QStringLiteral("share/yrn-win"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(share));
        const QString name = QStringLiteral("YRN-HSW.txt");

        // Root directory: one separator only.
        QCOMPARE(HilDatPfa(QStringLiteral("/"), QStringLiteral("YRN-NICHTDA.txt")), QStringLiteral("/YRN-NICHTDA.txt"));
        QCOMPARE(HilDatPfa(bin + QLatin1Char('/'), name), bin + QLatin1Char('/') + name);
        // Missing everywhere: the path beside the program.
        QCOMPARE(HilDatPfa(bin, name), bin + QLatin1Char('/') + name);
        // Installed copy.
        QVERIFY(Schreiben(share + QLatin1Char('/') + name, "x"));
        QCOMPARE(HilDatPfa(bin, name), share + QLatin1Char('/') + name);
        // A file beside the program wins.
        QVERIFY(Schreiben(bin + QLatin1Char('/') + name, "y"));
        QCOMPARE(HilDatPfa(bin, name), bin + QLatin1Char('/') + name);
    }

    void largeFileLoads()
    {
        QByteArray daten;
        for (int i = 1; i <= 10000; ++i)
            daten += "Zeile " + QByteArray::number(i) + "\r\n";
        QTemporaryDir dir;
        QVERIFY(Schreiben(dir.filePath(QStringLiteral("YRN-HSW.txt")), daten));
        umg_.proVer = dir.path();
        auto* w = new frmSofMod(umg_, nullptr);
        const QString text = w->FelTex();
        QVERIFY(text.startsWith(QStringLiteral(" Zeile 1\r\n Zeile 2\r\n")));
        QVERIFY(text.endsWith(QStringLiteral(" Zeile 9999\r\n Zeile 10000\r\n")));
        QCOMPARE(w->txtHilSof->document()->blockCount(), 10001);  // the last line break opens an empty line
        delete w;
    }

    // A file beyond HilMax is shown up to it, in whole lines, with the note
    // that the rest is missing; one that just fits is shown whole.
    void overlongFileIsCut_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("gekuerzt");
        QTest::newRow("genau HilMax") << HilMax << false;
        QTest::newRow("ein Byte mehr") << HilMax + 1 << true;
        QTest::newRow("eine Million Zeilen") << qint64(1000000) * 10 << true;
    }
    void overlongFileIsCut()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, gekuerzt);
        // Lines of 10 bytes "Z0000001\r\n"; the last one filled up to the size.
        QByteArray daten;
        daten.reserve(bytes);
        for (int i = 1; daten.size() + 10 <= bytes; ++i)
            daten += "Z" + QByteArray::number(i).rightJustified(7, '0') + "\r\n";
        daten += QByteArray(bytes - daten.size(), 'x');
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("YRN-HSW.txt"));
        Schreiben(pfad, daten);
        const HilLad lad = HilTexLes(pfad);
        QVERIFY(lad.ok);
        QCOMPARE(lad.gekuerzt, gekuerzt);
        QCOMPARE(lad.text.endsWith(HilGekNot()), gekuerzt);
        const QString gezeigt = gekuerzt ? lad.text.chopped(HilGekNot().size()) : lad.text;
        // Every line shown is a whole line of the file.
        const QStringList zeilen = gezeigt.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(!zeilen.isEmpty());
        QVERIFY(gezeigt.size() <= HilMax * 3 / 2);
        if (gekuerzt) {
            for (const QString& z : {zeilen.first(), zeilen.last()})
                QVERIFY2(z.size() == 9 && z.startsWith(QStringLiteral(" Z")), qPrintable(z));
        }
    }

    void shippedHelpFilesAreWindows1252()
    {
        // The build puts both files beside the program.
        for (const char* name : {"YRN-HSW.txt", "YRN-HHW.txt"}) {
            QFile f(QStringLiteral(YRN_PROGRAMM_VER "/") + QLatin1String(name));
            QVERIFY2(f.open(QIODevice::ReadOnly), name);
            const QByteArray daten = f.readAll();
            QVERIFY(daten.size() > 1000);
            QVERIFY2(!daten.contains("\xC3"), name);  // no UTF-8 umlauts
            QVERIFY2(daten.contains('\xFC'), name);   // the "ü" of "für" as one byte
            QCOMPARE(daten.count("\r\n"), daten.count('\n'));
            QVERIFY(daten.endsWith("\r\n"));
        }
    }

private:
    TesMelPra mel_;
    ProUmg umg_{mel_};
};

QTEST_MAIN(TstHilfe)
#include "tst_hilfe.moc"
