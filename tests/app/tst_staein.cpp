// SPDX-License-Identifier: GPL-3.0-or-later
// A program settings file named at start: its values checked as the
// window's controls check them, and applied to the two sides.
#include "app/StaEin.h"
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "settings/DatFor.h"

#include <QTemporaryDir>
#include <QTest>

class TstStaEin : public QObject {
    Q_OBJECT
private slots:
    void werte_data();
    void werte();
    void zeilen_data();
    void zeilen();
    void anwenden();
    void datei();
};

void TstStaEin::werte_data()
{
    QTest::addColumn<QStringList>("felder");  // EinAutWer, AusAutWer, TimEinWer, TimAusWer
    QTest::addColumn<QList<int>>("werte");    // empty: refused
    QTest::addColumn<QString>("fehler");

    QTest::newRow("defaults") << QStringList{"0", "0", "1", "1"} << QList<int>{0, 0, 1, 1} << QString();
    QTest::newRow("automatic, 6000 ms") << QStringList{"1", "1", "6000", "250"} << QList<int>{1, 1, 6000, 250}
                                        << QString();
    QTest::newRow("greyed check box") << QStringList{"2", "0", "1", "1"} << QList<int>{2, 0, 1, 1} << QString();
    QTest::newRow("interval 0") << QStringList{"0", "0", "0", "1"} << QList<int>{}
                                << QStringLiteral("Falsche Initialisierung! (Defaultwerte einstellen) – "
                                                  "[Zeitintervall Eingangskanal Automatik]: „0“ ist kein Wert "
                                                  "von 1 bis 6000.");
    QTest::newRow("check box 3") << QStringList{"0", "3", "1", "1"} << QList<int>{}
                                 << QStringLiteral("Falsche Initialisierung! (Defaultwerte einstellen) – "
                                                   "[Automatikbetrieb für den Ausgangskanal]: „3“");
    QTest::newRow("interval over 6000") << QStringList{"0", "0", "1", "6001"} << QList<int>{}
                                        << QStringLiteral("Falsche Initialisierung!");
}

void TstStaEin::werte()
{
    QFETCH(QStringList, felder);
    QFETCH(QList<int>, werte);
    QFETCH(QString, fehler);
    const QString tex = DatBytTex(
        *DatByt(ProEinTexBau(QStringLiteral("0378"), felder[0], felder[1], felder[2], felder[3])));
    QString f;
    const std::optional<StaEin> e = StaEinTex(tex, &f);
    QCOMPARE(e.has_value(), !werte.isEmpty());
    if (!e) {
        QVERIFY2(f.startsWith(fehler), qPrintable(f));
        return;
    }
    QCOMPARE((QList<int>{e->einAut, e->ausAut, e->einInt, e->ausInt}), werte);
    QCOMPARE(e->AdrParSch, QStringLiteral("0378"));
}

// One content line of a default file replaced by hand-edited or broken
// text: what the field holds must be exactly a value of its form.
void TstStaEin::zeilen_data()
{
    QTest::addColumn<int>("zeile");  // content line, counting from 0
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fehler");  // empty: accepted

    const QString adr = QStringLiteral("[Adresse der parallelen Schnittstelle]: „");
    const QString ein = QStringLiteral("[Automatikbetrieb für den Eingangskanal]: „");
    const QString zei = QStringLiteral("[Zeitintervall Eingangskanal Automatik]: „");
    QTest::newRow("address lower case") << 1 << "02bc" << QString();
    QTest::newRow("address blank (saved before any was set)") << 1 << "" << QString();
    QTest::newRow("address ZZZZ") << 1 << "ZZZZ" << adr + "ZZZZ“ ist keine Adresse aus vier hexadezimalen "
                                                          "Ziffern von 0100 bis FFFD.";
    QTest::newRow("address FFFF: registers beyond the I/O space") << 1 << "FFFF" << adr + "FFFF“";
    QTest::newRow("address 00FF: below the legacy devices") << 1 << "00FF" << adr + "00FF“";
    QTest::newRow("address three digits") << 1 << "378" << adr + "378“";
    QTest::newRow("address five digits") << 1 << "03780" << adr + "03780“";
    QTest::newRow("address control bytes") << 1 << QStringLiteral("03") + QChar(1) + QChar(27)
                                           << adr + "03\\x01\\x1b“";
    QTest::newRow("automatic 1.5") << 3 << "1.5" << ein + "1.5“ ist kein Wert von 0 bis 2.";
    QTest::newRow("automatic 1, comment after it") << 3 << "1 an" << ein + "1 an“";
    QTest::newRow("automatic blank") << 3 << "" << ein + "“";
    QTest::newRow("interval 32768 does not become 3276") << 7 << "32768" << zei + "32768“ ist kein Wert von 1 bis 6000.";
    QTest::newRow("interval 1e3") << 7 << "1e3" << zei + "1e3“";
    QTest::newRow("interval -5") << 7 << "-5" << zei + "-5“";
    QTest::newRow("interval +5") << 7 << "+5" << zei + "+5“";
    QTest::newRow("interval 2.5") << 7 << "2.5" << zei + "2.5“";
    QTest::newRow("interval 1 0") << 7 << "1 0" << zei + "1 0“";
    QTest::newRow("interval 250 after a blank") << 7 << " 250" << QString();
    QTest::newRow("interval 0250") << 7 << "0250" << QString();
}

void TstStaEin::zeilen()
{
    QFETCH(int, zeile);
    QFETCH(QString, text);
    QFETCH(QString, fehler);
    QString tex = DatBytTex(*DatByt(ProEinTexBau(QStringLiteral("0378"), QStringLiteral("0"), QStringLiteral("0"),
                                                 QStringLiteral("1"), QStringLiteral("1"))));
    tex.replace(ZeiLan * zeile, ZeiLan, text.leftJustified(ZeiLan));
    QString f;
    const std::optional<StaEin> e = StaEinTex(tex, &f);
    QCOMPARE(e.has_value(), fehler.isEmpty());
    if (e) {
        if (zeile == 1)
            QCOMPARE(e->AdrParSch, text);
        return;
    }
    QVERIFY2(f.startsWith(QStringLiteral("Falsche Initialisierung! (Defaultwerte einstellen) – ") + fehler),
             qPrintable(f));
}

void TstStaEin::anwenden()
{
    // Automatic 1 starts the side at once with its interval; 0 and 2 leave it manual.
    SimMod sim;
    ModBus bus(sim);
    KanMod mod(bus);
    StaEinAnw(mod, StaEin{QStringLiteral("0378"), 1, 2, 250, 40});
    QCOMPARE(mod.ein().zustand(), BetSei::Zustand::Lauf);
    QCOMPARE(mod.ein().taktIntervall(), 250);
    QCOMPARE(mod.aus().zustand(), BetSei::Zustand::Hand);
    QCOMPARE(mod.aus().intervall(), int16_t(40));
}

void TstStaEin::datei()
{
    QTemporaryDir dir;
    QString f;
    QVERIFY(!StaEinLes(dir.filePath(QStringLiteral("FEHLT.INI")), &f));
    QVERIFY2(f.startsWith(QStringLiteral("--settings: die Datei „")), qPrintable(f));
    QVERIFY(!StaEinLes(dir.path(), &f));  // a directory is no settings file

    // A channel-assignment file read as program settings: refused, file named.
    KanNamen namen;
    const QString pfad = dir.filePath(QStringLiteral("KANAL.INI"));
    QFile d(pfad);
    QVERIFY(d.open(QIODevice::WriteOnly));
    d.write(*DatByt(KanBelBau(namen).KanBelGes));
    d.close();
    QVERIFY(!StaEinLes(pfad, &f));
    QVERIFY2(f.startsWith(QStringLiteral("--settings: „%1“: Falsche Initialisierung!").arg(pfad)), qPrintable(f));
}

QTEST_GUILESS_MAIN(TstStaEin)
#include "tst_staein.moc"
