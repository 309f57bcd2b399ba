// SPDX-License-Identifier: GPL-3.0-or-later
// The runner on the simulated module with a clock the test moves: timed
// steps, conditions with and without timeout, edges, masks, loops, jumps,
// the end, the safe state on stop, abort and error, single steps,
// breakpoints, pauses, clicks between steps, and conditions read by the
// input side's own cycles while it runs.
#include "UhrTes.h"

#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "programm/AblDat.h"
#include "programm/AblLau.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct Stand {
    SimMod sim;
    ModBus bus{sim};
    KanMod mod{bus};
    UhrTes uhr;
    std::unique_ptr<AblLau> lau = std::make_unique<AblLau>(mod, uhr);
    QStringList log;  // "ms:step=A0" at every step begun

    explicit Stand(const QString& programm)
    {
        if (!programm.isEmpty()) {
            const AblLesErg e = AblProLes("YRN-WIN Ablaufprogramm 1\n" + programm.toUtf8());
            if (!e.pro)
                qFatal("%s", qPrintable(e.fehler.join(u'\n')));
            lau->programmSet(*e.pro);
        }
        QObject::connect(lau.get(), &AblLau::schrittBegonnen, [this](int nr, qint64 us) {
            log << QStringLiteral("%1:%2=%3").arg((us - 1000000) / 1000).arg(nr).arg(
                QStringLiteral("%1").arg(sim.ausgang(0), 2, 16, QLatin1Char('0')).toUpper());
        });
    }

    // "start", "stop", "pause", "weiter", "schritt", "halt N", "+MS",
    // "E0=HH", "belegt", "frei", "klick N" (a user's click on A0.N).
    void ablauf(const QString& skript)
    {
        for (const QString& roh : skript.split(u';', Qt::SkipEmptyParts)) {
            const QString b = roh.trimmed();
            if (b == QLatin1String("start"))
                lau->starten();
            else if (b == QLatin1String("stop"))
                lau->anhalten();
            else if (b == QLatin1String("pause"))
                lau->pausieren();
            else if (b == QLatin1String("weiter"))
                lau->fortsetzen();
            else if (b == QLatin1String("schritt"))
                lau->einzel();
            else if (b == QLatin1String("belegt"))
                mod.belegen();
            else if (b == QLatin1String("frei"))
                mod.freigeben();
            else if (b.startsWith(QLatin1String("halt ")))
                lau->haltSet(b.mid(5).toInt(), true);
            else if (b.startsWith(QLatin1String("klick ")))
                mod.ausBitKli(Kanal::A0, int16_t(b.mid(6).toInt()));
            else if (b.startsWith(u'+'))
                uhr.vorstellen(b.mid(1).toLongLong());
            else if (b.startsWith(QLatin1String("E0=")))
                sim.setEingang(0, uint8_t(b.mid(3).toUInt(nullptr, 16)));
            else if (b.startsWith(QLatin1String("E1=")))
                sim.setEingang(1, uint8_t(b.mid(3).toUInt(nullptr, 16)));
            else
                qFatal("unknown script word %s", qPrintable(b));
        }
    }
};

const char* T1 = "1 A0=00000001 A1=-------- nach 2 s weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n";

}  // namespace

class TstAblLau : public QObject {
    Q_OBJECT

private slots:
    void faelle_data()
    {
        QTest::addColumn<QString>("programm");
        QTest::addColumn<QString>("skript");
        QTest::addColumn<QString>("log");
        QTest::addColumn<AblZus>("zustand");
        QTest::addColumn<int>("a0");  // the module's A0 latch at the end

        QTest::newRow("Zeiten, Ende, sicherer Zustand")
            << QString::fromLatin1(T1) << "start;+5000" << "0:1=01|2000:2=02|3000:0=00" << AblZus::Beendet << 0;
        QTest::newRow("1 ms Schritte ohne Versatz")
            << "1 A0=00000001 A1=-------- nach 1 ms weiter\n2 A0=00000010 A1=-------- nach 1 ms springe 1\n"
            << "start;+5" << "0:1=01|1:2=02|2:1=01|3:2=02|4:1=01|5:2=02" << AblZus::Laeuft << 2;
        QTest::newRow("Bedingung ohne Frist")
            << "1 A0=00000001 A1=-------- wenn E0.0=1 weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n"
            << "start;+100;E0=01;+10" << "0:1=01|101:2=02" << AblZus::Laeuft << 2;
        QTest::newRow("Bedingung gilt nie: wartet")
            << "1 A0=00000001 A1=-------- wenn E1.7=1 ende\n" << "start;E0=FF;+100000" << "0:1=01" << AblZus::Wartet << 1;
        QTest::newRow("Frist läuft ab")
            << "1 A0=00000001 A1=-------- wenn E0.0=1 max 500 ms sonst 3 weiter\n"
               "2 A0=00000010 A1=-------- nach 1 s ende\n3 A0=00000100 A1=-------- nach 1 s ende\n"
            << "start;+2000" << "0:1=01|500:3=04|1500:0=00" << AblZus::Beendet << 0;
        QTest::newRow("Bedingung vor der Frist")
            << "1 A0=00000001 A1=-------- wenn E0.0=1 max 500 ms sonst 3 weiter\n"
               "2 A0=00000010 A1=-------- nach 1 s ende\n3 A0=00000100 A1=-------- nach 1 s ende\n"
            << "start;+499;E0=01;+2" << "0:1=01|500:2=02" << AblZus::Laeuft << 2;
        QTest::newRow("steigende Flanke: ein Pegel von Anfang an zählt nicht")
            << "1 A0=00000001 A1=-------- wenn E0.0 steigt weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n"
            << "E0=01;start;+50;E0=00;+50;E0=01;+5" << "0:1=01|101:2=02" << AblZus::Laeuft << 2;
        QTest::newRow("Flanke vor dem Schritt zählt nicht")
            << "1 A0=00000001 A1=-------- nach 10 ms weiter\n2 A0=00000010 A1=-------- wenn E0.0 steigt weiter\n"
               "3 A0=00000100 A1=-------- nach 1 s ende\n"
            << "start;+5;E0=01;+20" << "0:1=01|10:2=02" << AblZus::Wartet << 2;
        QTest::newRow("fallende Flanke")
            << "1 A0=00000001 A1=-------- wenn E1.3 fällt weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n"
            << "start;+20;E1=08;+20;E1=00;+1" << "0:1=01|41:2=02" << AblZus::Laeuft << 2;
        QTest::newRow("Maske")
            << "1 A0=00000001 A1=-------- wenn E0&0F=05 weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n"
            << "start;E0=F4;+10;E0=A5;+1" << "0:1=01|11:2=02" << AblZus::Laeuft << 2;
        QTest::newRow("Schleife 3 mal, dann weiter")
            << "1 A0=00000001 A1=-------- nach 10 ms weiter\n2 A0=00000010 A1=-------- nach 10 ms schleife 3 mal ab 1\n"
               "3 A0=00000100 A1=-------- nach 10 ms ende\n"
            << "start;+100" << "0:1=01|10:2=02|20:1=01|30:2=02|40:1=01|50:2=02|60:3=04|70:0=00" << AblZus::Beendet << 0;
        QTest::newRow("Schleife in der Schleife zählt jeden Durchlauf neu")
            << "1 A0=00000001 A1=-------- nach 10 ms schleife 2 mal ab 1\n2 A0=00000010 A1=-------- nach 10 ms schleife 2 mal ab 1\n"
            << "start;+100" << "0:1=01|10:1=01|20:2=02|30:1=01|40:1=01|50:2=02|60:0=00" << AblZus::Beendet << 0;
        QTest::newRow("Sprung")
            << "1 A0=00000001 A1=-------- nach 10 ms springe 3\n2 A0=00000010 A1=-------- nach 10 ms ende\n"
               "3 A0=00000100 A1=-------- nach 10 ms ende\n"
            << "start;+100" << "0:1=01|10:3=04|20:0=00" << AblZus::Beendet << 0;
        QTest::newRow("unverändert bleibt, gesetzte Bits nur")
            << "1 A0=-------1 A1=-------- nach 10 ms weiter\n2 A0=1------- A1=-------- nach 10 ms weiter\n"
               "3 A0=-------0 A1=-------- nach 10 ms ende\n"
            << "start;+25" << "0:1=01|10:2=81|20:3=80" << AblZus::Laeuft << 0x80;
        QTest::newRow("Stop: sicherer Zustand")
            << "sicher A0=10000000 A1=--------\n" + QString::fromLatin1(T1) << "start;+500;stop;+5000"
            << "0:1=01|500:0=80" << AblZus::Gestoppt << 0x80;
        QTest::newRow("Stop: sicher unverändert")
            << "sicher A0=-------- A1=--------\n" + QString::fromLatin1(T1) << "start;+2500;stop"
            << "0:1=01|2000:2=02|2500:0=02" << AblZus::Gestoppt << 2;
        QTest::newRow("Fehler: Ausgänge belegt, nichts geschrieben")
            << QString::fromLatin1(T1) << "start;+1000;belegt;+2000" << "0:1=01|2000:0=01" << AblZus::Fehler << 1;
        QTest::newRow("Start verweigert, solange belegt")
            << QString::fromLatin1(T1) << "belegt;start;+3000" << "" << AblZus::Gestoppt << 0;
        QTest::newRow("Klick zwischen zwei Schritten: der nächste Schritt gilt")
            << "1 A0=0------1 A1=-------- nach 10 ms weiter\n2 A0=0------1 A1=-------- nach 10 ms ende\n"
            << "start;+5;klick 7;+10" << "0:1=01|10:2=01" << AblZus::Laeuft << 1;
        QTest::newRow("Pause hält die Restzeit")
            << QString::fromLatin1(T1) << "start;+500;pause;+10000;weiter;+1499;+1"
            << "0:1=01|12000:2=02" << AblZus::Laeuft << 2;
        QTest::newRow("Pause: keine Bedingung, keine Frist")
            << "1 A0=00000001 A1=-------- wenn E0.0=1 max 100 ms sonst 1 ende\n"
            << "start;+50;pause;E0=01;+1000;E0=00;weiter;+49" << "0:1=01" << AblZus::Wartet << 1;
        QTest::newRow("Einzelschritt: Aktion, dann Halt vor dem Übergang")
            << QString::fromLatin1(T1) << "schritt;+5000" << "0:1=01" << AblZus::Pausiert << 1;
        QTest::newRow("Einzelschritte bis zum Ende")
            << QString::fromLatin1(T1) << "schritt;+10;schritt;+10;schritt" << "0:1=01|10:2=02|20:0=00" << AblZus::Beendet << 0;
        QTest::newRow("Einzelschritt, dann weiter mit voller Zeit")
            << QString::fromLatin1(T1) << "schritt;+100;weiter;+1999;+1" << "0:1=01|2100:2=02" << AblZus::Laeuft << 2;
        QTest::newRow("Einzelschritt: die Bedingung gilt, die Folge")
            << "1 A0=00000001 A1=-------- wenn E1.0=1 weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n"
            << "E1=01;schritt;schritt;+10" << "0:1=01|0:2=02" << AblZus::Pausiert << 2;
        QTest::newRow("Einzelschritt: die Bedingung gilt nicht, ohne Frist bleibt er")
            << "1 A0=00000001 A1=-------- wenn E1.0=1 weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n"
            << "schritt;schritt;+10" << "0:1=01" << AblZus::Pausiert << 1;
        QTest::newRow("Einzelschritt: die Bedingung gilt nicht, der Weg der Frist")
            << "1 A0=00000001 A1=-------- wenn E1.0=1 max 5 s sonst 3 weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n"
               "3 A0=00000100 A1=-------- nach 1 s ende\n"
            << "schritt;schritt;+10" << "0:1=01|0:3=04" << AblZus::Pausiert << 4;
        QTest::newRow("Haltepunkt vor der Aktion")
            << QString::fromLatin1(T1) << "halt 2;start;+2500" << "0:1=01|2000:2=01" << AblZus::Pausiert << 1;
        QTest::newRow("Haltepunkt, weiter")
            << QString::fromLatin1(T1) << "halt 2;start;+2500;weiter;+1000" << "0:1=01|2000:2=01|2500:2=02|3500:0=00"
            << AblZus::Beendet << 0;
        QTest::newRow("Haltepunkt auf Schritt 1 hält beim Start nicht")
            << QString::fromLatin1(T1) << "halt 1;start;+10" << "0:1=01" << AblZus::Laeuft << 1;
        QTest::newRow("Neustart nach dem Ende")
            << QString::fromLatin1(T1) << "start;+3000;start;+10" << "0:1=01|2000:2=02|3000:0=00|3000:1=01"
            << AblZus::Laeuft << 1;
    }
    void faelle()
    {
        QFETCH(QString, programm);
        QFETCH(QString, skript);
        QFETCH(QString, log);
        QFETCH(AblZus, zustand);
        QFETCH(int, a0);
        Stand s(programm);
        s.ablauf(skript);
        QCOMPARE(s.log.join(u'|'), log);
        QCOMPARE(s.lau->zustand(), zustand);
        QCOMPARE(int(s.sim.ausgang(0)), a0);
    }

    // Only A0 is written by these steps: A1 keeps what a user set.
    void andereKanaeleBleiben()
    {
        Stand s(QString::fromLatin1(T1));
        s.mod.ausFernSet(Kanal::A1, 0x5A);
        s.ablauf("start;+2500");
        QCOMPARE(int(s.sim.ausgang(1)), 0x5A);
        // The safe state (all outputs 0) takes both channels.
        s.ablauf("+1000");
        QCOMPARE(int(s.sim.ausgang(1)), 0);
    }

    // Quitting the program while a step runs: the safe state, not the step's outputs.
    void abbruch()
    {
        Stand s(QString::fromLatin1(T1));
        s.ablauf("start;+2500");
        QCOMPARE(int(s.sim.ausgang(0)), 2);
        s.lau.reset();
        QCOMPARE(int(s.sim.ausgang(0)), 0);
        QVERIFY(!s.uhr.faellig());
    }

    void startVerweigert_data()
    {
        QTest::addColumn<QString>("programm");
        QTest::addColumn<QString>("grund");
        QTest::newRow("leer") << QString() << QStringLiteral("Das Programm hat keinen Schritt.");
    }
    void startVerweigert()
    {
        QFETCH(QString, programm);
        QFETCH(QString, grund);
        Stand s(programm);
        QString g;
        QVERIFY(!s.lau->starten(&g));
        QCOMPARE(g, grund);
        QVERIFY(!s.lau->einzel(&g));
        QCOMPARE(s.lau->zustand(), AblZus::Gestoppt);
    }

    // A loop left by a jump and entered again counts its passes afresh.
    void schleifeNachSprung()
    {
        Stand s(QStringLiteral("1 A0=00000001 A1=-------- nach 10 ms weiter\n"
                               "2 A0=00000010 A1=-------- wenn E0.0=1 max 10 ms sonst 3 springe 5\n"
                               "3 A0=00000100 A1=-------- nach 10 ms schleife 3 mal ab 1\n"
                               "4 A0=00001000 A1=-------- nach 10 ms ende\n"
                               "5 A0=00010000 A1=-------- wenn E0.0=0 springe 1\n"));
        // One pass, half of the second, out by step 2 and back to step 1.
        s.ablauf("start;+35;E0=01;+10;E0=00;+300");
        QCOMPARE(s.lau->zustand(), AblZus::Beendet);
        const QString log = s.log.join(u'|');
        QCOMPARE(log.count(QStringLiteral(":5=")), 1);
        QCOMPARE(log.count(QStringLiteral(":3=")), 4);  // 1 before the jump, 3 after
    }

    // A program edited into a wrong reference (in the window) does not run.
    void falscherBezug()
    {
        Stand s(QString::fromLatin1(T1));
        AblPro p = s.lau->programm();
        p.schritte[0].fol = AblFol{AblFolArt::Sprung, 7, 2};
        s.lau->programmSet(p);
        QString g;
        QVERIFY(!s.lau->starten(&g));
        QVERIFY2(g.contains(QLatin1String("Schritt 7")), qPrintable(g));
    }

    // Elapsed time of the step, without the pause.
    void schrittZeit()
    {
        Stand s(QString::fromLatin1(T1));
        s.ablauf("start;+300;pause;+1000");
        QCOMPARE(s.lau->schrittUs(), qint64(300000));
        s.ablauf("weiter;+200");
        QCOMPARE(s.lau->schrittUs(), qint64(500000));
        QCOMPARE(s.lau->schritt(), 1);
        s.ablauf("stop");
        QCOMPARE(s.lau->schritt(), 0);
    }

    // While the input side runs automatically, its cycles are the samples:
    // the runner sets no wake-up of its own for the condition.
    void eingangsseiteLaeuft()
    {
        Stand s("1 A0=00000001 A1=-------- wenn E0.2=1 weiter\n2 A0=00000010 A1=-------- nach 1 h ende\n");
        s.mod.ein().autWertSet(1);
        s.mod.ein().intervallSet(5);
        s.mod.ein().knopf();
        QVERIFY(s.mod.ein().laeuft());
        s.ablauf("start");
        QCOMPARE(s.lau->zustand(), AblZus::Wartet);
        QVERIFY(!s.uhr.faellig());
        s.sim.setEingang(0, 0x04);
        QTRY_COMPARE(s.lau->schritt(), 2);
        // The side stops: the runner polls again.
        s.mod.ein().knopf();
        s.lau->programmSet(s.lau->programm());
        s.ablauf("start");
        s.sim.setEingang(0, 0x00);
        QVERIFY(s.uhr.faellig());
    }
};

QTEST_GUILESS_MAIN(TstAblLau)
#include "tst_abllau.moc"
