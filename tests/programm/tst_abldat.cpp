// SPDX-License-Identifier: GPL-3.0-or-later
// The program file: byte-exact round trips, every fault with its line and
// nothing applied, the parts the editor reads, and edits that keep the
// step references right.
#include "programm/AblDat.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QByteArray Datei(std::initializer_list<const char*> zeilen, const char* ende = "\n")
{
    QByteArray d;
    for (const char* z : zeilen)
        d += QByteArray(z) + ende;
    return d;
}

AblPro Lesen(const QByteArray& d)
{
    const AblLesErg e = AblProLes(d);
    if (!e.pro)
        qWarning() << e.fehler;
    return e.pro.value_or(AblPro{});
}

// The edits of the window's commands: insert, delete, swap, duplicate.
void Bearbeiten(AblPro& p, const QString& was, int index)
{
    if (was == QLatin1String("ein"))
        AblSchEin(p, index, AblSch{});
    else if (was == QLatin1String("ent"))
        AblSchEnt(p, index);
    else if (was == QLatin1String("dup"))
        AblSchEin(p, index + 1, p.schritte[size_t(index)]);
    else
        AblSchTau(p, index);
}

QString Folgen(const AblPro& p)
{
    QStringList ist;
    for (const AblSch& s : p.schritte)
        ist << AblFolTex(s.fol) + (s.ueb.mitMax ? QStringLiteral(" sonst %1").arg(s.ueb.sonst) : QString());
    return ist.join(u'|');
}

}  // namespace

class TstAblDat : public QObject {
    Q_OBJECT

private slots:
    void rundlauf_data()
    {
        QTest::addColumn<QByteArray>("datei");
        QTest::newRow("alle Arten") << Datei({
            "YRN-WIN Ablaufprogramm 1",
            "# Kopf",
            "",
            "sicher A0=00000000 A1=--------",
            "1 A0=-------1 A1=-------- nach 2 s weiter # rot",
            "  # eingerückter Kommentar",
            "2 A0=------1- A1=10101010 nach 250 ms springe 4",
            "3 A0=-------- A1=-------- wenn E0.3=1 max 5 s sonst 1 weiter",
            "4 A0=00000000 A1=-------- wenn E1.7 steigt schleife 3 mal ab 1",
            "5 A0=-------- A1=-------- wenn E0.0 fällt max 90 min sonst 5 weiter",
            "6 A0=-------- A1=-------- wenn E1&F0=A0 max 2 h sonst 1 ende # Ende",
            "# Schluss",
        });
        QTest::newRow("CR LF") << Datei({"YRN-WIN Ablaufprogramm 1", "1 A0=1------- A1=-------- nach 1 ms ende"},
                                        "\r\n");
        QTest::newRow("ohne sicher") << Datei({"YRN-WIN Ablaufprogramm 1", "# erst", "1 A0=-------- A1=-------- nach 1 h weiter"});
        QTest::newRow("sicher unverändert mit Kommentar")
            << Datei({"YRN-WIN Ablaufprogramm 1", "sicher A0=-------- A1=-------- # Ausgänge bleiben",
                      "1 A0=-------- A1=-------- nach 1 s ende"});
        QTest::newRow("Zeit nicht in ganzen Einheiten") << Datei({"YRN-WIN Ablaufprogramm 1", "1 A0=-------- A1=-------- nach 1500 ms weiter"});
    }
    void rundlauf()
    {
        QFETCH(QByteArray, datei);
        const AblLesErg e = AblProLes(datei);
        QVERIFY2(e.pro, qPrintable(e.fehler.join(u'\n')));
        QCOMPARE(AblProTex(*e.pro), datei);
    }

    // The shipped examples read without fault and are in the written form.
    void beispiele_data()
    {
        QTest::addColumn<QString>("pfad");
        const QDir dir(QStringLiteral(YRN_BEISPIELE));
        const QStringList namen = dir.entryList({QStringLiteral("*.ABL")}, QDir::Files);
        QVERIFY(namen.size() >= 3);
        for (const QString& n : namen)
            QTest::newRow(qPrintable(n)) << dir.filePath(n);
    }
    void beispiele()
    {
        QFETCH(QString, pfad);
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray d = f.readAll();
        const AblLesErg e = AblProLes(d);
        QVERIFY2(e.pro, qPrintable(e.fehler.join(u'\n')));
        QCOMPARE(AblProTex(*e.pro), d);
        QVERIFY(!e.pro->schritte.empty());
    }

    // Hand-edited files: spaces and tabs are free; the program reads the
    // same, and writing it gives the canonical form, which reads back equal.
    void freieSchreibweise()
    {
        const QByteArray roh = "YRN-WIN Ablaufprogramm 1\n1\tA0=-------1   A1=--------  nach 2 s  springe 1   \n";
        const AblPro p = Lesen(roh);
        QCOMPARE(int(p.schritte.size()), 1);
        const QByteArray kanon = AblProTex(p);
        QCOMPARE(kanon, QByteArray("YRN-WIN Ablaufprogramm 1\n1 A0=-------1 A1=-------- nach 2 s springe 1\n"));
        QCOMPARE(Lesen(kanon), p);
        // No final line break: the last line is read all the same.
        QCOMPARE(Lesen("YRN-WIN Ablaufprogramm 1\n1 A0=-------1 A1=-------- nach 2 s springe 1"), p);
    }

    void inhalt()
    {
        const AblPro p = Lesen(Datei({"YRN-WIN Ablaufprogramm 1", "sicher A0=0000---- A1=--------",
                                      "1 A0=1-----0- A1=-------1 wenn E1&0F=05 max 3 s sonst 1 schleife 7 mal ab 1"}));
        QCOMPARE(p.sicher.maske, uint16_t(0x00F0));
        QCOMPARE(p.sicher.werte, uint16_t(0));
        const AblSch& s = p.schritte.at(0);
        QCOMPARE(s.aus.maske, uint16_t(0x0182));
        QCOMPARE(s.aus.werte, uint16_t(0x0180));
        QCOMPARE(s.aus.anwenden(0, 0x02), uint8_t(0x80));
        QCOMPARE(s.aus.anwenden(1, 0xF0), uint8_t(0xF1));
        QCOMPARE(s.ueb.bed.art, AblBedArt::Maske);
        QCOMPARE(s.ueb.bed.kanal, 1);
        QCOMPARE(s.ueb.bed.maske, uint8_t(0x0F));
        QCOMPARE(s.ueb.max.ms, qint64(3000));
        QCOMPARE(s.fol.anz, 7);
        // Default safe state: all outputs 0.
        QCOMPARE(Lesen(Datei({"YRN-WIN Ablaufprogramm 1", "1 A0=-------- A1=-------- nach 1 s ende"})).sicher, (AblAus{0xFFFF, 0}));
    }

    void fehler_data()
    {
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<QString>("meldung");
        const char* k = "YRN-WIN Ablaufprogramm 1\n";
        auto z = [k](const char* zeile) { return QByteArray(k) + zeile + "\n"; };
        QTest::newRow("leer") << QByteArray() << QStringLiteral("Zeile 1: Die Datei ist leer");
        QTest::newRow("kein Kopf") << QByteArray("[Einstellungen]\n") << QStringLiteral("Zeile 1: Die erste Zeile muss");
        QTest::newRow("Version 3") << QByteArray("YRN-WIN Ablaufprogramm 3\n") << QStringLiteral("Zeile 1: Version „3“ kann dieses Programm nicht lesen (es liest Version 1 und 2).");
        QTest::newRow("Nummer fehlt") << z("A0=-------- A1=-------- nach 1 s weiter")
                                      << QStringLiteral("Zeile 2: Eine Zeile beginnt mit der Schrittnummer");
        QTest::newRow("Nummer springt") << z("2 A0=-------- A1=-------- nach 1 s weiter")
                                        << QStringLiteral("Zeile 2: Schritt 1 erwartet, 2 gefunden");
        QTest::newRow("sieben Bits") << z("1 A0=------- A1=-------- nach 1 s weiter") << QStringLiteral("Zeile 2: „A0=--------“ erwartet");
        QTest::newRow("Zeichen x") << z("1 A0=-------- A1=---x---- nach 1 s weiter") << QStringLiteral("Zeile 2: „A1=--------“ erwartet");
        QTest::newRow("0 ms") << z("1 A0=-------- A1=-------- nach 0 ms weiter") << QStringLiteral("Zeile 2: Die Zeit „0 ms“ liegt nicht");
        QTest::newRow("101 h") << z("1 A0=-------- A1=-------- nach 101 h weiter") << QStringLiteral("Zeile 2: Die Zeit „101 h“");
        QTest::newRow("riesige Zahl") << z("1 A0=-------- A1=-------- nach 99999999999999999999 ms weiter")
                                      << QStringLiteral("Zeile 2: Die Zeit");
        QTest::newRow("negative Zeit") << z("1 A0=-------- A1=-------- nach -5 s weiter") << QStringLiteral("Zeile 2: Die Zeit „-5 s“");
        QTest::newRow("Einheit") << z("1 A0=-------- A1=-------- nach 5 sec weiter") << QStringLiteral("Zeile 2: Zeit erwartet als Zahl und Einheit");
        QTest::newRow("Bit 8") << z("1 A0=-------- A1=-------- wenn E0.8=1 weiter") << QStringLiteral("Zeile 2: Unbekannte Bedingung „E0.8=1“");
        QTest::newRow("Ausgang als Bedingung") << z("1 A0=-------- A1=-------- wenn A0.1=1 weiter") << QStringLiteral("Zeile 2: Unbekannte Bedingung");
        QTest::newRow("Flanke ohne Wort") << z("1 A0=-------- A1=-------- wenn E0.1 weiter") << QStringLiteral("Zeile 2: Nach „E0.1“ steht „steigt“");
        QTest::newRow("Wert außerhalb der Maske") << z("1 A0=-------- A1=-------- wenn E0&0F=10 weiter") << QStringLiteral("Zeile 2: Der Wert „E0&0F=10“ hat Bits");
        QTest::newRow("max ohne sonst") << z("1 A0=-------- A1=-------- wenn E0.0=1 max 2 s weiter") << QStringLiteral("Zeile 2: Nach der Wartezeit steht „sonst“");
        QTest::newRow("Übergang fehlt") << z("1 A0=-------- A1=--------") << QStringLiteral("Zeile 2: Übergang erwartet");
        QTest::newRow("Folge fehlt") << z("1 A0=-------- A1=-------- nach 1 s") << QStringLiteral("Zeile 2: Am Ende des Schritts steht");
        QTest::newRow("Schleife 0 mal") << z("1 A0=-------- A1=-------- nach 1 s schleife 0 mal ab 1") << QStringLiteral("Zeile 2: „schleife“ erwartet die Zahl");
        QTest::newRow("Schleife Wortlaut") << z("1 A0=-------- A1=-------- nach 1 s schleife 2 ab 1") << QStringLiteral("Zeile 2: Eine Schleife lautet");
        QTest::newRow("Rest") << z("1 A0=-------- A1=-------- nach 1 s weiter jetzt") << QStringLiteral("Zeile 2: Unerwartet „jetzt“");
        QTest::newRow("Sprung ins Nichts") << z("1 A0=-------- A1=-------- nach 1 s springe 2") << QStringLiteral("Zeile 2: Sprung zu Schritt 2");
        QTest::newRow("Schleife vorwärts") << QByteArray(k) + "# x\n1 A0=-------- A1=-------- nach 1 s schleife 2 mal ab 2\n2 A0=-------- A1=-------- nach 1 s ende\n"
                                           << QStringLiteral("Zeile 3: Eine Schleife führt zurück");
        QTest::newRow("sonst ins Nichts") << z("1 A0=-------- A1=-------- wenn E0.0=1 max 1 s sonst 9 weiter")
                                          << QStringLiteral("Zeile 2: Nach der Wartezeit geht es zu Schritt 9");
        QTest::newRow("sicher nach Schritt") << z("1 A0=-------- A1=-------- nach 1 s weiter\nsicher A0=00000000 A1=00000000")
                                             << QStringLiteral("Zeile 3: Der sichere Zustand steht vor");
        QTest::newRow("sicher doppelt") << z("sicher A0=00000000 A1=00000000\nsicher A0=00000000 A1=00000000")
                                        << QStringLiteral("Zeile 3: Der sichere Zustand steht schon");
        QTest::newRow("kein UTF-8") << z("1 A0=-------- A1=-------- nach 1 s weiter # f\xfc") << QStringLiteral("Zeile 2: Die Zeile ist kein gültiger UTF-8-Text");
        QTest::newRow("NUL") << QByteArray(k) + QByteArray("1 A0=-------- A1=-------- nach 1 s weiter # \0", 45) + "\n"
                             << QStringLiteral("Zeile 2: Die Zeile ist kein gültiger UTF-8-Text");
        QTest::newRow("lange Zeile") << z(QByteArray(5000, 'x').constData()) << QStringLiteral("Zeile 2: Die Zeile ist länger als 4096 Bytes.");
        QTest::newRow("nur Kopf") << QByteArray(k) << QStringLiteral("Zeile 1: Das Programm hat keinen Schritt");
        QTest::newRow("Kopf, sicher und Kommentar") << z("sicher A0=00000000 A1=--------\n# nichts")
                                                   << QStringLiteral("Zeile 3: Das Programm hat keinen Schritt");
        QTest::newRow("CR allein") << QByteArray("YRN-WIN Ablaufprogramm 1\r1 A0=-------- A1=-------- nach 1 s ende\r")
                                   << QStringLiteral("Zeile 1: Die Zeile endet mit CR allein");
        QTest::newRow("CR allein weiter unten")
            << QByteArray("YRN-WIN Ablaufprogramm 1\n# a\rb\n") << QStringLiteral("Zeile 2: Die Zeile endet mit CR allein");
        QByteArray zehntausend(k);
        for (int i = 1; i <= 10000; ++i)
            zehntausend += QByteArray::number(i) + " A0=-------- A1=-------- nach 1 s weiter\n";
        QTest::newRow("10000 Schritte") << zehntausend
                                        << QStringLiteral("Zeile 10001: Mehr als 9999 Schritte hat ein Programm nicht.");
        QTest::newRow("riesig") << QByteArray(k) + QByteArray(AblDatMax, '#') << QStringLiteral("Die Datei ist größer");
    }
    void fehler()
    {
        QFETCH(QByteArray, datei);
        QFETCH(QString, meldung);
        const AblLesErg e = AblProLes(datei);
        QVERIFY(!e.pro);
        QVERIFY2(!e.fehler.isEmpty() && e.fehler.first().startsWith(meldung), qPrintable(e.fehler.join(u'\n')));
    }

    // Every wrong line is named, not only the first; nothing is applied.
    void alleFehler()
    {
        QByteArray d = "YRN-WIN Ablaufprogramm 1\n1 A0=-------- A1=-------- nach 1 s weiter\n"
                       "2 A0=-------- A1=-------- nach 0 s weiter\n"
                       "3 A0=-------- A1=-------- nach 1 s weiter\n"
                       "4 A0=-------- A1=-------- wenn E2.0=1 weiter\n";
        const AblLesErg e = AblProLes(d);
        QVERIFY(!e.pro);
        QCOMPARE(e.fehler.size(), 2);
        QVERIFY(e.fehler[0].startsWith(QLatin1String("Zeile 3:")));
        QVERIFY(e.fehler[1].startsWith(QLatin1String("Zeile 5:")));
        // A line that cannot be read is one fault: the steps after it keep
        // their numbers and references.
        for (const QByteArray& schlecht : {QByteArray("2 A0=-------- A1=-------- nach 1 s weiter # f\xfc"),
                                           QByteArray("2 A0=-------- A1=-------- nach 1 s weiter \xff"),
                                           QByteArray("2 ") + QByteArray(5000, 'x'),
                                           QByteArray("2 A0=-------- A1=-------- wenn E9.0=1 max 1 s sonst 4 weiter")}) {
            const AblLesErg g = AblProLes("YRN-WIN Ablaufprogramm 1\n1 A0=-------- A1=-------- nach 1 s springe 4\n"
                                          + schlecht + "\n3 A0=-------- A1=-------- nach 1 s weiter\n"
                                                       "4 A0=-------- A1=-------- nach 1 s springe 2\n");
            QVERIFY(!g.pro);
            QCOMPARE(g.fehler.size(), 1);
            QVERIFY2(g.fehler[0].startsWith(QLatin1String("Zeile 3:")), qPrintable(g.fehler[0]));
        }
        // A wrong number is told once, not again at every line after it.
        const AblLesErg h = AblProLes("YRN-WIN Ablaufprogramm 1\n1 A0=-------- A1=-------- nach 1 s weiter\n"
                                      "3 A0=-------- A1=-------- nach 1 s weiter\n4 A0=-------- A1=-------- nach 1 s ende\n");
        QCOMPARE(h.fehler.size(), 1);
        QVERIFY(h.fehler[0].startsWith(QLatin1String("Zeile 3: Schritt 2 erwartet, 3 gefunden")));
        // A flood of faults is bounded and says so.
        QByteArray viele = "YRN-WIN Ablaufprogramm 1\n";
        for (int i = 0; i < 500; ++i)
            viele += "x\n";
        const AblLesErg f = AblProLes(viele);
        QCOMPARE(f.fehler.size(), AblFehMax + 1);
        QCOMPARE(f.fehler.constLast(), QStringLiteral("… und weitere Fehler."));
    }

    void teile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ueb");  // a transition, else a sequel
        QTest::addColumn<QString>("kanon");  // empty: refused
        QTest::newRow("Zeit") << QStringLiteral(" nach  3 min ") << true << QStringLiteral("nach 3 min");
        QTest::newRow("Maske klein") << QStringLiteral("wenn E0&0f=0a") << true << QStringLiteral("wenn E0&0F=0A");
        QTest::newRow("Zeit und Rest") << QStringLiteral("nach 3 s weiter") << true << QString();
        QTest::newRow("leer") << QString() << true << QString();
        QTest::newRow("Sprung") << QStringLiteral("springe 12") << false << QStringLiteral("springe 12");
        QTest::newRow("Sprung 0") << QStringLiteral("springe 0") << false << QString();
        QTest::newRow("Schleife") << QStringLiteral("schleife 2 mal ab 1") << false << QStringLiteral("schleife 2 mal ab 1");
    }
    void teile()
    {
        QFETCH(QString, text);
        QFETCH(bool, ueb);
        QFETCH(QString, kanon);
        QString grund;
        AblUeb u;
        AblFol f;
        const bool ok = ueb ? AblUebLes(text, u, &grund) : AblFolLes(text, f, &grund);
        QCOMPARE(ok, !kanon.isEmpty());
        if (ok)
            QCOMPARE(ueb ? AblUebTex(u) : AblFolTex(f), kanon);
        else
            QVERIFY(!grund.isEmpty());
    }

    // Inserting, removing and swapping steps renumber the jumps, timeouts
    // and loops that point at them.
    void bearbeiten_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("folgen");
        // Steps: 1 weiter, 2 springe 3, 3 wenn … sonst 1 schleife 2 mal ab 2
        QTest::newRow("einfügen vor 2") << QStringLiteral("ein") << 1
                                        << QStringLiteral("weiter|weiter|springe 4|schleife 2 mal ab 3 sonst 1");
        QTest::newRow("einfügen vorn") << QStringLiteral("ein") << 0
                                       << QStringLiteral("weiter|weiter|springe 4|schleife 2 mal ab 3 sonst 2");
        QTest::newRow("entfernen 2") << QStringLiteral("ent") << 1 << QStringLiteral("weiter|schleife 2 mal ab 2 sonst 1");
        QTest::newRow("entfernen 3") << QStringLiteral("ent") << 2 << QStringLiteral("weiter|springe 2");
        QTest::newRow("tauschen 1,2") << QStringLiteral("tau") << 0
                                      << QStringLiteral("springe 3|weiter|schleife 2 mal ab 1 sonst 2");
        QTest::newRow("anhängen") << QStringLiteral("ein") << 3
                                  << QStringLiteral("weiter|springe 3|schleife 2 mal ab 2 sonst 1|weiter");
        QTest::newRow("duplizieren 3") << QStringLiteral("dup") << 2
                                       << QStringLiteral("weiter|springe 3|schleife 2 mal ab 2 sonst 1|schleife 2 mal ab 2 sonst 1");
        QTest::newRow("duplizieren 2") << QStringLiteral("dup") << 1
                                       << QStringLiteral("weiter|springe 4|springe 4|schleife 2 mal ab 2 sonst 1");
    }

    // References to steps not written yet keep their number through every
    // edit: a program built top-down stays right.
    void vorwaerts_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("folgen");
        // Steps: 1 springe 2, 2 springe 5 (not there), 3 wenn … sonst 7 weiter
        QTest::newRow("anhängen") << QStringLiteral("ein") << 3 << QStringLiteral("springe 2|springe 5|weiter sonst 7|weiter");
        QTest::newRow("einfügen vor 2") << QStringLiteral("ein") << 1
                                        << QStringLiteral("springe 3|weiter|springe 5|weiter sonst 7");
        QTest::newRow("duplizieren 2") << QStringLiteral("dup") << 1
                                       << QStringLiteral("springe 2|springe 5|springe 5|weiter sonst 7");
        QTest::newRow("entfernen 1") << QStringLiteral("ent") << 0 << QStringLiteral("springe 5|weiter sonst 7");
        QTest::newRow("tauschen 2,3") << QStringLiteral("tau") << 1 << QStringLiteral("springe 3|weiter sonst 7|springe 5");
    }
    void vorwaerts()
    {
        QFETCH(QString, was);
        QFETCH(int, index);
        QFETCH(QString, folgen);
        AblPro p;
        AblSch s;
        s.fol = AblFol{AblFolArt::Sprung, 2, 2};
        p.schritte.push_back(s);
        s.fol = AblFol{AblFolArt::Sprung, 5, 2};
        p.schritte.push_back(s);
        s.fol = AblFol{};
        s.ueb.art = AblUebArt::Bedingung;
        s.ueb.mitMax = true;
        s.ueb.sonst = 7;
        p.schritte.push_back(s);
        Bearbeiten(p, was, index);
        QCOMPARE(Folgen(p), folgen);
    }
    void bearbeiten()
    {
        QFETCH(QString, was);
        QFETCH(int, index);
        QFETCH(QString, folgen);
        AblPro p = Lesen(Datei({"YRN-WIN Ablaufprogramm 1", "1 A0=-------- A1=-------- nach 1 s weiter",
                                "2 A0=-------- A1=-------- nach 1 s springe 3",
                                "3 A0=-------- A1=-------- wenn E0.0=1 max 1 s sonst 1 schleife 2 mal ab 2"}));
        Bearbeiten(p, was, index);
        QCOMPARE(Folgen(p), folgen);
    }
};

QTEST_GUILESS_MAIN(TstAblDat)
#include "tst_abldat.moc"
