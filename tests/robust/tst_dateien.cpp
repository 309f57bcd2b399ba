// SPDX-License-Identifier: GPL-3.0-or-later
// Broken settings files, end to end: written to disk, loaded through the
// real file manager into the real channel window, applied on activation.
// Whatever the bytes, loading ends, the fields and controls hold values
// they can hold, a refused value is reported, and the file is left as it was.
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
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString FalIni = QStringLiteral("Falsche Initialisierung! (Defaultwerte einstellen)");
constexpr int ArtKan = 1, ArtPro = 2;  // DatArt

struct Pruef : EinStePru {
    Pruef()
    {
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 8; ++i)
                fel(b, i)->setText(QStringLiteral("alt %1.%2").arg(b).arg(i));
    }
    QStringList namen()
    {
        QStringList n;
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 8; ++i)
                n << fel(b, i)->text();
        return n;
    }
    // The settings command of the kind, the name typed, a button pressed.
    void befehl(int art)
    {
        if (art == ArtKan) {
            kom.MenKanBel_Click();
        } else {
            mel.antworten = {MelAntNein};  // no default setting: to the file manager
            kom.MenProEin_Click();
        }
    }
    // Loads the file of that kind and comes back to the channel window.
    // False when the file manager did not open; the caller checks.
    bool laden(int art, const QString& nam)
    {
        befehl(art);
        if (!druecken(nam, &frmDatMan::cmdDatLad))
            return false;
        kom.Aktivierung();
        return true;
    }
};

// A correct file of each kind.
QByteArray KanDat(const QString& vor)
{
    KanNamen n;
    for (size_t b = 0; b < 4; ++b)
        for (size_t i = 0; i < 8; ++i)
            n[b][i] = QStringLiteral("%1 %2.%3").arg(vor).arg(b).arg(i);
    return DatByt(KanBelBau(n).KanBelGes).value();
}
QByteArray ProDat()
{
    return DatByt(ProEinTexBau("03BC", "1", "0", "250", "6000")).value();
}
QStringList KanErw(const QString& vor)
{
    QStringList n;
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 8; ++i)
            n << QStringLiteral("%1 %2.%3").arg(vor).arg(b).arg(i).leftJustified(40);
    return n;
}

QByteArray Zufall(qsizetype n, quint32 saat)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator z(saat);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(z.bounded(256));
    return b;
}

QByteArray Entfernen(QByteArray b, const QByteArray& was)
{
    return b.replace(was, QByteArray());
}

}  // namespace

class TstDateien : public QObject {
    Q_OBJECT
private slots:
    // What each broken file gives, loaded as either kind. For a channel
    // assignment "namen": the names the fields get ("alt" = unchanged,
    // "Name" = those of the correct file, "NUL" or a letter = 40 of that
    // character each, "?" = any names of at most 40 characters). For program
    // settings "werte": the check boxes and intervals applied, {0, 0, 1, 1}
    // for a refused interval (reported; the steps before it stay), empty for
    // either outcome; "adresse": the address read ("?" = any).
    void kaputteDatei_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("namen");
        QTest::addColumn<QList<int>>("werte");
        QTest::addColumn<QString>("adresse");

        const QByteArray kan = KanDat(QStringLiteral("Name"));
        const QByteArray pro = ProDat();
        const QList<int> gut{1, 0, 250, 6000};
        const QList<int> abgelehnt{0, 0, 1, 1};  // check boxes 0 applied, interval 0 refused

        QTest::newRow("leer") << QByteArray() << "alt" << abgelehnt << "";
        QTest::newRow("nur Zeilenenden") << QByteArray(20000, '\n').replace("\n\n", "\r\n") << "alt" << abgelehnt
                                         << "";
        QTest::newRow("nur CR") << QByteArray(777, '\r') << "alt" << abgelehnt << "";
        QTest::newRow("Kanaldatei ohne Zeilenenden") << Entfernen(Entfernen(kan, "\r"), "\n") << "Name"
                                                     << abgelehnt << "E0.0";
        QTest::newRow("Programmdatei ohne Zeilenenden") << Entfernen(Entfernen(pro, "\r"), "\n") << "?" << gut
                                                        << "03BC";
        QTest::newRow("Kanaldatei nur LF") << QByteArray(kan).replace("\r\n", "\n") << "Name" << abgelehnt
                                           << "E0.0";
        QTest::newRow("Programmdatei nur CR") << QByteArray(pro).replace("\r\n", "\r") << "?" << gut << "03BC";
        // Names from a line of 100,000 characters: every name is 40 of them.
        QTest::newRow("überlange Zeile") << QByteArray(100000, 'Z') + "\r\n" << "Z" << abgelehnt << "ZZZZ";
        QTest::newRow("NUL-Bytes") << QByteArray(4000, '\0') << "NUL" << abgelehnt << QString(4, QChar(0));
        QTest::newRow("Kanaldatei mit NUL statt Blank") << QByteArray(kan).replace(' ', '\0') << "?" << abgelehnt
                                                        << "E0.0";
        // A correct file followed by 50 MB: only the start counts, the rest
        // is not even read.
        QTest::newRow("50 MB nach Kanaldatei") << kan + Zufall(50 * 1024 * 1024, 7) << "Name" << abgelehnt
                                              << "E0.0";
        QTest::newRow("50 MB nach Programmdatei") << pro + QByteArray(50 * 1024 * 1024, 'x') << "?" << gut
                                                 << "03BC";
        QTest::newRow("50 MB ohne Zeilenende") << QByteArray(50 * 1024 * 1024, 'Q') << "Q" << abgelehnt << "QQQQ";
        for (quint32 s = 1; s <= 4; ++s)
            QTest::addRow("Zufallsbytes %u", s) << Zufall(2000 * s, s) << "?" << QList<int>{} << "?";
    }

    void kaputteDatei()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, namen);
        QFETCH(QList<int>, werte);
        QFETCH(QString, adresse);

        for (int art : {ArtKan, ArtPro}) {
            Pruef p;
            QVERIFY(p.schreiben(QStringLiteral("KAPUTT.INI"), inhalt));
            const QStringList vorher = p.namen();
            p.kan.scrTimEinSet(77);
            QVERIFY(p.laden(art, QStringLiteral("KAPUTT.INI")));
            QVERIFY2(!p.dlg(), "the file was read, the dialog closed");
            QCOMPARE(p.lesen(QStringLiteral("KAPUTT.INI")), inhalt);

            const QStringList ist = p.namen();
            for (const QString& n : ist)
                QVERIFY(n.size() <= 40);
            if (art == ArtKan) {
                QCOMPARE(p.werte(), (QList<int>{0, 0, 77, 1}));  // program settings untouched
                QVERIFY(p.mel.gezeigt.isEmpty());
                if (namen == QLatin1String("alt"))
                    QCOMPARE(ist, vorher);
                else if (namen == QLatin1String("leer"))
                    QCOMPARE(ist, QStringList(32, QString()));
                else if (namen == QLatin1String("Name"))
                    QCOMPARE(ist, KanErw(namen));
                else if (namen == QLatin1String("NUL"))
                    QCOMPARE(ist, QStringList(32, QString(40, QChar(0))));
                else if (namen != QLatin1String("?"))
                    QCOMPARE(ist, QStringList(32, QString(40, namen[0])));
                // What was applied is applied again at the next return to the
                // window, until the command runs again.
                p.fel(0, 0)->setText(QStringLiteral("neu"));
                p.kom.Aktivierung();
                QCOMPARE(p.namen()[0], namen == QLatin1String("alt") ? QStringLiteral("neu") : ist[0]);
                continue;
            }
            QCOMPARE(ist, vorher);  // program settings leave the names alone
            const ProVar& v = p.umg.var;
            QVERIFY(v.AdrParSch.size() <= 4);
            if (adresse != QLatin1String("?"))
                QCOMPARE(v.AdrParSch, adresse);
            const QList<int> w = p.werte();
            QVERIFY(w[0] >= 0 && w[0] <= 2 && w[1] >= 0 && w[1] <= 2);
            QVERIFY(w[2] >= 1 && w[2] <= 6000 && w[3] >= 1 && w[3] <= 6000);
            const bool gemeldet = p.mel.gezeigt.size() == 2 && p.mel.gezeigt[1].tex == FalIni
                                  && p.mel.gezeigt[1].sti == MelStiOk
                                  && p.mel.gezeigt[1].tit == QLatin1String("Hinweis");
            QVERIFY(p.mel.gezeigt.size() <= 2);  // the question, at most one note
            if (werte.isEmpty())
                continue;  // either applied or reported, checked above
            if (werte == QList<int>{1, 0, 250, 6000}) {
                QVERIFY(!gemeldet);
                QCOMPARE(w, werte);
            } else {
                QVERIFY(gemeldet);
                QCOMPARE(w, (QList<int>{werte[0], werte[1], 77, 1}));
            }
            QCOMPARE(p.umg.var.EinGel, int16_t(0));
        }
    }

    // Names read from a broken file can be saved again: the file written
    // reads back to the same names, or the save is refused with a message
    // and nothing is written.
    void kaputteNamenSpeichern_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<bool>("speicherbar");  // false: either outcome
        QTest::newRow("NUL und Steuerzeichen") << QByteArray(kanDatMit("\x01\x02\x1B\x7F\t", '\0')) << true;
        for (quint32 s = 11; s <= 14; ++s)
            QTest::addRow("Zufallsbytes %u", s) << Zufall(1802, s) << false;
    }
    void kaputteNamenSpeichern()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(bool, speicherbar);
        Pruef p;
        QVERIFY(p.schreiben(QStringLiteral("KAPUTT.INI"), inhalt));
        QVERIFY(p.laden(ArtKan, QStringLiteral("KAPUTT.INI")));
        const QStringList geladen = p.namen();
        p.mel.gezeigt.clear();

        p.kom.MenKanBel_Click();
        if (!p.dlg()) {
            QVERIFY(!speicherbar);
            // Only a line break or a character Windows-1252 lacks stops it.
            QCOMPARE(p.mel.gezeigt.size(), 1);
            QVERIFY(p.mel.gezeigt[0].tex.contains(QStringLiteral("enthält Zeichen")));
            QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Hinweis"));
            return;
        }
        QVERIFY(p.druecken(QStringLiteral("NEU.INI"), &frmDatMan::cmdDatSpe));
        QVERIFY(!p.dlg());
        QCOMPARE(p.lesen(QStringLiteral("NEU.INI")).size(), 1802);
        Pruef q;
        QVERIFY(q.schreiben(QStringLiteral("NEU.INI"), p.lesen(QStringLiteral("NEU.INI"))));
        QVERIFY(q.laden(ArtKan, QStringLiteral("NEU.INI")));
        QCOMPARE(q.namen(), geladen);
    }

private:
    static QByteArray kanDatMit(const QByteArray& zeichen, char fuell)
    {
        QByteArray b = KanDat(QStringLiteral("N"));
        for (qsizetype i = 0; i + 48 < b.size(); i += 50)
            b.replace(i + 40, zeichen.size(), zeichen);
        return b.replace(' ', fuell);
    }
};

QTEST_MAIN(TstDateien)
#include "tst_dateien.moc"
