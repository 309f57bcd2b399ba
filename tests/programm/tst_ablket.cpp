// SPDX-License-Identifier: GPL-3.0-or-later
// Step chains (version 2 files): what reads back byte for byte, every fault
// of the new syntax with its line, channel names as symbols, and runs on
// the simulated module with a clock the test moves: alternative and
// simultaneous branches, the action qualifiers, flags, counters, timers,
// the step time in conditions, edges, the interlock, pause and breakpoints.
#include "UhrTes.h"

#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "programm/AblSpr.h"

#include <QTest>

#include <memory>

namespace {

const QByteArray Kopf = "YRN-WIN Ablaufprogramm 2\n";

// The members refer to one another, bus to sim, mod to bus, lau to mod and uhr, so the order of
// declaration is the order they must be built in, and lau is destroyed before the objects it
// refers to. The logging connection captures this, so a Stand has to stay where it was
// constructed.
struct Stand {
    SimMod sim;
    ModBus bus{sim};
    KanMod mod{bus};
    UhrTes uhr;
    std::unique_ptr<AblLau> lau = std::make_unique<AblLau>(mod, uhr);
    QStringList log;  // "ms:step=A0" at every step begun

    // Takes the program without its header line. A text that does not parse ends the whole test
    // run through qFatal, so tests that expect a fault call AblProLes directly.
    explicit Stand(const QByteArray& programm)
    {
        const AblLesErg e = AblProLes(Kopf + programm);
        if (!e.pro)
            qFatal("%s", qPrintable(e.fehler.join(u'\n')));
        lau->programmSet(*e.pro);
        // The 1 000 000 us taken off are the clock reading at which the runs begin, so 1 010 000
        // is logged as 10. A0 is read from sim inside the slot, so an entry shows the outputs as
        // the new step has left them. Step number 0 marks the end of a run, as in "150:0=00".
        QObject::connect(lau.get(), &AblLau::schrittBegonnen, [this](int nr, qint64 us) {
            log << QStringLiteral("%1:%2=%3")
                       .arg((us - 1000000) / 1000)
                       .arg(nr)
                       .arg(QStringLiteral("%1").arg(sim.ausgang(0), 2, 16, QLatin1Char('0')).toUpper());
        });
    }
    // Plays words separated by semicolons, in order. "+50" moves the clock by 50 ms; one "+100"
    // can log several steps on its way, such as 10, 20 and 30. Input and output values are
    // hexadecimal bytes, so "E0=03" sets E0.0 and E0.1, and "E1=80" sets E1.7. Numbers must be
    // well formed, since Qt's conversions return 0 for anything else.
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
            else if (b.startsWith(QLatin1String("halt ")))
                lau->haltSet(b.mid(5).toInt(), true);
            else if (b.startsWith(u'+'))
                uhr.vorstellen(b.mid(1).toLongLong());
            else if (b.startsWith(QLatin1String("E0=")))
                sim.setEingang(0, uint8_t(b.mid(3).toUInt(nullptr, 16)));
            else if (b.startsWith(QLatin1String("E1=")))
                sim.setEingang(1, uint8_t(b.mid(3).toUInt(nullptr, 16)));
            else if (b.startsWith(QLatin1String("A0?"))) {
                // A check on the way: the module's A0 latch now.
                const int soll = int(b.mid(3).toUInt(nullptr, 16));
                // A mismatch goes into the log instead of stopping the script. The log comparison
                // then fails, and the entry, such as "A0=2 statt 3", stands between the steps
                // where it happened. A check that holds leaves no trace, so expected logs list
                // steps alone.
                if (sim.ausgang(0) != soll)
                    log << QStringLiteral("A0=%1 statt %2").arg(sim.ausgang(0), 0, 16).arg(soll, 0, 16);
            } else
                qFatal("unknown script word %s", qPrintable(b));
        }
    }
};

}  // namespace

// Qt Test runs each private slot as a test; fehler and lauf are called once for every row of the
// _data slot of the same name. Q_OBJECT in a .cpp file needs the .moc include at the very end,
// whose name follows the file name.
class TstAblKet : public QObject {
    Q_OBJECT

private slots:
    // Reads a text and writes it again. The first half starts from the written form and must get
    // the same bytes back; the second starts from looser spellings and must get the written form.
    void rundlauf()
    {
        // Already in the form the writer produces: one blank between words, capitals for UND, ODER
        // and NICHT, a blank between number and unit. Changing the writer's spacing or order means
        // changing this text too. It covers comments on lines of their own as well as behind a
        // condition or a step.
        const QByteArray d =
            Kopf
            + "# Kopf\n"
              "sicher A0=00000000 A1=--------\n"
              "merker Fertig\n"
              "zaehler Runden\n"
              "zeitgeber Uhr\n"
              "# der Not-Aus\n"
              "notaus E1.7 ODER NICHT E1.6 # Pilztaster\n"
              "1 A0=-------- A1=-------- N A0.0 S A0.1 R Fertig P Runden=0 S Uhr wenn E0.0 UND NICHT E0.1 weiter\n"
              "2 A0=-------1 A1=-------- P Runden+ D 2 s A0.2 L 500 ms A0.3 P A0.4 wenn T >= 2 s UND (E0.2 ODER "
              "E0.3 steigt) parallel 3 5 wenn Runden >= 3 ende\n"
              "3 A0=-------- A1=-------- N A1.0 wenn E1.0 fällt weiter\n"
              "4 A0=-------- A1=-------- S Fertig wenn Uhr > 1 min springe 6 mit 5\n"
              "5 A0=-------- A1=-------- wenn Fertig springe 6 mit 4\n"
              "6 A0=-------- A1=-------- wenn T < 100 ms springe 1 wenn T >= 1 h ende # Schluss\n";
        const AblLesErg e = AblProLes(d);
        // QVERIFY2 leaves the slot when it fails, so the lines below can dereference e.pro.
        QVERIFY2(e.pro, qPrintable(e.fehler.join(u'\n')));
        QCOMPARE(e.pro->version, 2);
        // One each from merker, zaehler and zeitgeber; the three share one list.
        QCOMPARE(e.pro->vars.size(), size_t(3));
        QCOMPARE(AblProTex(*e.pro), d);
        // Free forms read to the written one.
        const AblLesErg f =
            AblProLes(Kopf
                      + "1 A0=-------- A1=-------- wenn (E0.0 und nicht E0.1)oder T>=2s weiter nach 5s ende\n"
                        "2 A0=-------- A1=-------- wenn ↑E0.3 ODER E0.4=0 weiter\n");
        QVERIFY2(f.pro, qPrintable(f.fehler.join(u'\n')));
        // Lower case, missing blanks and the short forms vanish: "T>=2s" becomes "T >= 2 s", the
        // arrow before E0.3 becomes "steigt", and "E0.4=0" becomes "NICHT E0.4". The brackets
        // around the UND part stay. Step 2 is the last one and still ends in "weiter", which the
        // reader has to accept.
        QCOMPARE(AblProTex(*f.pro),
                 Kopf
                     + "1 A0=-------- A1=-------- wenn (E0.0 UND NICHT E0.1) ODER T >= 2 s weiter nach 5 s ende\n"
                       "2 A0=-------- A1=-------- wenn E0.3 steigt ODER NICHT E0.4 weiter\n");
    }

    // Channel names stand for their bits and are written back as the bits.
    void namen()
    {
        // Maps a name to a bit number: inputs count from 0 and outputs from 16, eight to a byte,
        // so E1.0 is 8 * 1 + 0 = 8 and A0.3 is 16 + 3 = 19. An empty result means the name is
        // unknown.
        const AblNamBit namen = [](const QString& n) -> std::optional<int> {
            if (n == QLatin1String("Endschalter_links"))
                return 8;  // E1.0
            if (n == QLatin1String("Motor"))
                return 16 + 3;  // A0.3
            return std::nullopt;
        };
        const AblLesErg e = AblProLes(Kopf + "1 A0=-------- A1=-------- N Motor wenn Endschalter_links ende\n", namen);
        QVERIFY2(e.pro, qPrintable(e.fehler.join(u'\n')));
        QCOMPARE(AblProTex(*e.pro), Kopf + "1 A0=-------- A1=-------- N A0.3 wenn E1.0 ende\n");
        // The same name that worked as the target of an action is refused in a condition, because
        // it resolves to an output bit.
        const AblLesErg f = AblProLes(Kopf + "1 A0=-------- A1=-------- wenn Motor ende\n", namen);
        QVERIFY(!f.pro);
        QVERIFY2(f.fehler.first().contains(QStringLiteral("ist ein Ausgang")), qPrintable(f.fehler.first()));
        // Without the names the file names the fault.
        QVERIFY(!AblProLes(Kopf + "1 A0=-------- A1=-------- wenn Endschalter_links ende\n").pro);
    }

    // A version 1 program becomes a step chain that does the same; a loop cannot.
    void umwandeln()
    {
        // Each step holds a different version 1 form: a plain time, a condition with a timeout, a
        // masked byte compare and an edge.
        const AblLesErg e = AblProLes("YRN-WIN Ablaufprogramm 1\n"
                                      "1 A0=-------1 A1=-------- nach 2 s weiter\n"
                                      "2 A0=------1- A1=-------- wenn E0.3=1 max 5 s sonst 1 springe 4\n"
                                      "3 A0=-------- A1=-------- wenn E0&05=04 weiter # Maske\n"
                                      "4 A0=00000000 A1=-------- wenn E1.0 fällt ende\n");
        QVERIFY(e.pro);
        AblPro p = *e.pro;
        // Converts p in place. The second argument receives the reason for a refusal and may be
        // null.
        QVERIFY(AblProZuKet(p, nullptr));
        // The timeout of step 2 turns into a second way out, "nach 5 s springe 1", behind the
        // condition. In step 3 mask 05 selects bits 0 and 2, and value 04 wants bit 2 set and bit
        // 0 clear, which gives "E0.2 UND NICHT E0.0". The comment moves along with its step.
        QCOMPARE(AblProTex(p), Kopf
                                   + "1 A0=-------1 A1=-------- nach 2 s weiter\n"
                                     "2 A0=------1- A1=-------- wenn E0.3 springe 4 nach 5 s springe 1\n"
                                     "3 A0=-------- A1=-------- wenn E0.2 UND NICHT E0.0 weiter # Maske\n"
                                     "4 A0=00000000 A1=-------- wenn E1.0 fällt ende\n");
        // The converted text must also pass the version 2 reader, not just look right.
        QVERIFY(AblProLes(AblProTex(p)).pro);
        AblPro schleife =
            *AblProLes("YRN-WIN Ablaufprogramm 1\n1 A0=-------- A1=-------- nach 1 s schleife 2 mal ab 1\n").pro;
        QString grund;
        // A refusal names its reason and leaves the program at version 1, so a caller can go on
        // using it as it was.
        QVERIFY(!AblProZuKet(schleife, &grund));
        QVERIFY(grund.contains(QStringLiteral("Schleife")));
        QCOMPARE(schleife.version, 1);
    }

    // Each row gives the program lines after the header and the beginning of the first message
    // expected. Many messages are cut short on purpose of the comparison in fehler, which checks
    // the start of the text.
    void fehler_data()
    {
        QTest::addColumn<QByteArray>("zeilen");
        QTest::addColumn<QString>("meldung");
        // A step that leaves both output bytes alone; rows append actions and transitions. It ends
        // in a blank so that the next word stands apart.
        const QByteArray s = "1 A0=-------- A1=-------- ";
        QTest::newRow("unbekannter Name") << s + "wenn Taster weiter\n"
                                          << QStringLiteral("Zeile 2: Unbekannter Name „Taster“");
        QTest::newRow("Klammer offen") << s + "wenn (E0.0 UND E0.1 weiter\n"
                                       << QStringLiteral("Zeile 2: Die Klammer nach");
        QTest::newRow("Klammer zu ohne auf") << s + "wenn E0.0) weiter\n"
                                             << QStringLiteral("Zeile 2: Eine Klammer „)“ ohne „(“");
        QTest::newRow("UND ohne rechts") << s + "wenn E0.0 UND weiter\n"
                                         << QStringLiteral("Zeile 2: Hier fehlt eine Bedingung");
        QTest::newRow("NICHT allein") << s + "wenn NICHT weiter\n"
                                      << QStringLiteral("Zeile 2: Hier fehlt eine Bedingung");
        QTest::newRow("leere Bedingung") << s + "wenn weiter\n" << QStringLiteral("Zeile 2: Hier fehlt eine Bedingung");
        QTest::newRow("zwei Bedingungen ohne UND") << s + "wenn E0.0 E0.1 weiter\n"
                                                   << QStringLiteral("Zeile 2: Nach der Bedingung steht „weiter“");
        QTest::newRow("T ohne Vergleich") << s + "wenn T weiter\n"
                                          << QStringLiteral("Zeile 2: Nach „T“ steht ein Vergleich");
        // The units read elsewhere in these tests are ms, s, min and h; "sec" is none of them, and
        // the message is the one for a missing time.
        QTest::newRow("T mit Einheit sec") << s + "wenn T >= 2 sec weiter\n"
                                           << QStringLiteral("Zeile 2: Zeit erwartet");
        QTest::newRow("T über 100 h") << s + "wenn T >= 101 h weiter\n" << QStringLiteral("Zeile 2: Zeit erwartet");
        // Forty brackets that match, so the depth itself is the fault and not a missing partner.
        QTest::newRow("zu tief") << s + "wenn " + QByteArray(40, '(') + "E0.0" + QByteArray(40, ')') + " weiter\n"
                                 << QStringLiteral("Zeile 2: Die Bedingung ist zu tief");
        QTest::newRow("Flanke an Merker") << "merker M\n" + s + "wenn ↑M weiter\n"
                                          << QStringLiteral("Zeile 3: Eine Flanke gibt es nur an einem Eingang");
        QTest::newRow("Zähler ohne Zahl") << "zaehler Z\n" + s + "wenn Z >= viele weiter\n"
                                          << QStringLiteral("Zeile 3: Der Zähler Z vergleicht");
        QTest::newRow("Zähler ohne Vergleich") << "zaehler Z\n" + s + "wenn Z weiter\n"
                                               << QStringLiteral("Zeile 3: Nach dem Zähler Z steht ein Vergleich");
        QTest::newRow("Zähler mit N") << "zaehler Z\n" + s + "N Z+ wenn T >= 1 s weiter\n"
                                      << QStringLiteral("Zeile 3: Ein Zähler zählt mit „P Z+“");
        QTest::newRow("+ an Ausgang") << s + "P A0.1+ wenn T >= 1 s weiter\n"
                                      << QStringLiteral("Zeile 2: „+“ und „=0“ gibt es nur");
        QTest::newRow("Zeitgeber mit N") << "zeitgeber U\n" + s + "N U wenn T >= 1 s weiter\n"
                                         << QStringLiteral("Zeile 3: Ein Zeitgeber wird mit S oder P gestartet");
        QTest::newRow("D an Merker") << "merker M\n" + s + "D 1 s M wenn T >= 1 s weiter\n"
                                     << QStringLiteral("Zeile 3: D wirkt auf Ausgänge");
        // D expects its time before the target, so A0.1 is met where the time should be.
        QTest::newRow("D ohne Zeit") << s + "D A0.1 wenn T >= 1 s weiter\n" << QStringLiteral("Zeile 2: Zeit erwartet");
        QTest::newRow("Aktion ohne Ziel") << s + "N\n" << QStringLiteral("Zeile 2: Nach N steht ein Ausgang");
        QTest::newRow("Aktion auf Eingang") << s + "N E0.1 wenn T >= 1 s weiter\n"
                                            << QStringLiteral("Zeile 2: N „E0.1“: weder ein Ausgang");
        QTest::newRow("kein Übergang") << s + "N A0.1\n"
                                       << QStringLiteral("Zeile 2: Ein Schritt braucht mindestens einen Übergang");
        QTest::newRow("Wort statt Übergang") << s + "N A0.1 bis E0.0 weiter\n"
                                             << QStringLiteral("Zeile 2: Erwartet: eine Aktion");
        QTest::newRow("Schleife gibt es nicht") << s + "wenn E0.0 schleife 2 mal ab 1\n"
                                                << QStringLiteral("Zeile 2: Nach der Bedingung steht „weiter“");
        QTest::newRow("parallel zu einem") << s + "wenn E0.0 parallel 1\n"
                                           << QStringLiteral("Zeile 2: „parallel“ nennt mindestens zwei");
        // Step 1 exists and step 4 does not, so every target of "parallel" has to be looked up,
        // not just the first.
        QTest::newRow("parallel ins Nichts") << s + "wenn E0.0 parallel 1 4\n"
                                             << QStringLiteral("Zeile 2: Es geht zu Schritt 4");
        QTest::newRow("springe ins Nichts") << s + "wenn E0.0 springe 3\n"
                                            << QStringLiteral("Zeile 2: Es geht zu Schritt 3");
        QTest::newRow("mit sich selbst") << s + "wenn E0.0 springe 1 mit 1\n"
                                         << QStringLiteral("Zeile 2: „mit 1“ nennt keinen anderen");
        // Step numbers begin at 1; 0 is refused as a number here and in the next row, before any
        // search for the step.
        QTest::newRow("mit 0") << s + "wenn E0.0 springe 1 mit 0\n"
                               << QStringLiteral("Zeile 2: „mit“ erwartet eine Schrittnummer");
        QTest::newRow("parallel 0") << s + "wenn E0.0 parallel 1 0\n"
                                    << QStringLiteral("Zeile 2: „parallel“ erwartet eine Schrittnummer");
        QTest::newRow("mit ohne Schritte") << s + "wenn E0.0 springe 1 mit\n"
                                           << QStringLiteral("Zeile 2: Nach „mit“ stehen");
        // All kinds of variable share one set of names, so a counter cannot take the name of a
        // flag. The second declaration is the one reported.
        QTest::newRow("doppelt vereinbart") << "merker M\nzaehler M\n" + s + "wenn M weiter\n"
                                            << QStringLiteral("Zeile 3: „M“ ist schon vereinbart");
        QTest::newRow("Schlüsselwort als Name") << "merker UND\n" + s + "wenn E0.0 weiter\n"
                                                << QStringLiteral("Zeile 2: „merker“ erwartet einen Namen");
        QTest::newRow("Kanal als Name") << "merker E0.1\n" + s + "wenn E0.0 weiter\n"
                                        << QStringLiteral("Zeile 2: „merker“ erwartet einen Namen");
        QTest::newRow("Vereinbarung nach Schritt") << s + "wenn E0.0 weiter\nmerker M\n"
                                                   << QStringLiteral("Zeile 3: „merker“ steht vor dem ersten Schritt");
        QTest::newRow("Not-Aus doppelt") << "notaus E1.7\nnotaus E1.6\n" + s + "wenn E0.0 weiter\n"
                                         << QStringLiteral("Zeile 3: Die Not-Aus-Bedingung steht schon");
        QTest::newRow("Not-Aus mit Rest") << "notaus E1.7 weiter\n" + s + "wenn E0.0 weiter\n"
                                          << QStringLiteral("Zeile 2: Unerwartet „weiter“ nach der Bedingung");
        QTest::newRow("Not-Aus leer") << "notaus\n" + s + "wenn E0.0 weiter\n"
                                      << QStringLiteral("Zeile 2: Hier fehlt eine Bedingung");
        // "max ... sonst" belongs to version 1. In version 2 a timeout is a transition of its own,
        // as umwandeln shows.
        QTest::newRow("Version-1-Form in 2") << s + "wenn E0.0 max 2 s sonst 1 weiter\n"
                                             << QStringLiteral("Zeile 2: Nach der Bedingung steht „weiter“");
    }
    // A fault must leave no program at all, and only the first message is compared; later ones are
    // printed if the row fails. isEmpty is tested ahead of first(), which must not be called on an
    // empty list.
    void fehler()
    {
        QFETCH(QByteArray, zeilen);
        QFETCH(QString, meldung);
        const AblLesErg e = AblProLes(Kopf + zeilen);
        QVERIFY(!e.pro);
        QVERIFY2(!e.fehler.isEmpty() && e.fehler.first().startsWith(meldung), qPrintable(e.fehler.join(u'\n')));
    }

    // What the chart shows while a program runs: which way out holds, and
    // the variables.
    void sichtbar()
    {
        // uebGilt takes the step number and the position of the transition within the step,
        // counted from 0. In step 1 that is 0 for the time with E0.0 and 1 for E0.1.
        Stand s("zaehler Runden\n1 A0=00000001 A1=-------- P Runden+ wenn T >= 100 ms UND E0.0 weiter wenn E0.1 ende\n"
                "2 A0=00000010 A1=-------- nach 1 s ende\n");
        // E0.0 is set before the start, so from here on only the step time holds back transition
        // 0.
        s.ablauf("E0=01;start;+50");
        QVERIFY(!s.lau->uebGilt(1, 0));  // E0.0 holds, T not yet
        QVERIFY(!s.lau->uebGilt(1, 1));
        // P acts once on entry, so the counter stands at 1 after 50 ms in the step and not higher.
        QCOMPARE(s.lau->variablenTex(), QStringLiteral("Runden=1"));
        s.ablauf("pause;+100");
        QVERIFY(!s.lau->uebGilt(1, 0));  // the pause does not count
        // 50 ms before the pause and 49 after it make 99, one short of the limit; the 100 ms in
        // between are left out. The next 2 ms bring 101 and step 2 begins.
        s.ablauf("weiter;+49");
        QVERIFY(!s.lau->uebGilt(1, 0));  // 99 ms in the step
        s.ablauf("+2");
        QCOMPARE(s.lau->schritt(), 2);
        // Version 1: the transition and its timeout.
        const AblLesErg e = AblProLes("YRN-WIN Ablaufprogramm 1\n1 A0=00000001 A1=-------- wenn E1.0=1 max 2 s sonst 1 ende\n");
        // The new program replaces one that is still in step 2, and the variables of the old one
        // must be gone with it.
        s.lau->programmSet(*e.pro);
        s.ablauf("start;+1000");
        // For version 1, position 0 is the condition and position 1 the timeout. E1.0 was never
        // set and 1000 ms are short of 2 s, so neither holds.
        QVERIFY(!s.lau->uebGilt(1, 0));
        QVERIFY(!s.lau->uebGilt(1, 1));
        QCOMPARE(s.lau->variablenTex(), QString());
    }

    // A row is the program, the script, the log joined with "|", the state at the end and A0 as a
    // plain number. The program is wrapped in QByteArray because a bare literal would be stored as
    // a QString and not fit its column.
    void lauf_data()
    {
        QTest::addColumn<QByteArray>("programm");
        QTest::addColumn<QString>("skript");
        QTest::addColumn<QString>("log");
        QTest::addColumn<AblZus>("zustand");
        QTest::addColumn<int>("a0");

        // E0=03 makes both conditions true together, and the one written first wins. The inputs
        // change at 10 ms and the step at 11, since a change is seen when the clock next moves.
        QTest::newRow("Verzweigung: der erste Weg, der gilt") << QByteArray(
            "1 A0=00000001 A1=-------- wenn E0.0 springe 2 wenn E0.1 springe 3\n"
            "2 A0=00000010 A1=-------- wenn T >= 1 s ende\n3 A0=00000100 A1=-------- wenn T >= 1 s ende\n")
                                                              << "start;+10;E0=03;+5"
                                                              << "0:1=01|11:2=02" << AblZus::Laeuft << 2;
        QTest::newRow("Verzweigung: der zweite") << QByteArray(
            "1 A0=00000001 A1=-------- wenn E0.0 springe 2 wenn E0.1 springe 3\n"
            "2 A0=00000010 A1=-------- wenn T >= 1 s ende\n3 A0=00000100 A1=-------- wenn T >= 1 s ende\n")
                                                 << "start;+10;E0=02;+5"
                                                 << "0:1=01|11:3=04" << AblZus::Laeuft << 4;
        // E0.0 holds from the beginning, so A0 must still be 01 at 50 ms and step 2 starts exactly
        // at 100.
        QTest::newRow("Zeit und Bedingung zugleich") << QByteArray(
            "1 A0=00000001 A1=-------- wenn T >= 100 ms UND E0.0 weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n")
                                                     << "start;E0=01;+50;A0?01;+100"
                                                     << "0:1=01|100:2=02" << AblZus::Laeuft << 2;
        // The step lines leave A0 alone, so the actions alone shape it. Step 1 gives 03; in step 2
        // the N output drops and the S output stays, 02; R clears it in step 3, 00. The checks
        // fall at 10, 60 and 110 ms, each 10 ms into a step.
        QTest::newRow("N nur im Schritt, S bleibt, R löscht")
            << QByteArray(
                   "1 A0=-------- A1=-------- N A0.0 S A0.1 nach 50 ms weiter\n"
                   "2 A0=-------- A1=-------- nach 50 ms weiter\n3 A0=-------- A1=-------- R A0.1 nach 50 ms ende\n")
            << "start;+10;A0?03;+50;A0?02;+50;A0?00;+60"
            << "0:1=03|50:2=02|100:3=00|150:0=00" << AblZus::Beendet << 0;
        // At 5 ms L and P are on, 06. At 15 ms the pulse on A0.2 is over, 02. At 25 ms the 20 ms
        // of L have passed, 00. At 45 ms the 30 ms delay of D has passed, 01. The end at 100 ms
        // clears the output.
        QTest::newRow("D verzögert, L begrenzt, P ein Puls")
            << QByteArray("1 A0=-------- A1=-------- D 30 ms A0.0 L 20 ms A0.1 P A0.2 nach 100 ms ende\n")
            << "start;+5;A0?06;+10;A0?02;+10;A0?00;+20;A0?01;+100"
            << "0:1=06|100:0=00" << AblZus::Beendet << 0;
        // Step 1 is entered at 0, 20 and 40 ms and counts up each time. Step 2 therefore finds 1,
        // 2 and 3: twice it goes back, and at 60 ms the second transition ends the run after three
        // rounds.
        QTest::newRow("Zähler statt Schleife") << QByteArray(
            "zaehler Runden\n1 A0=00000001 A1=-------- P Runden+ nach 10 ms weiter\n"
            "2 A0=00000010 A1=-------- wenn T >= 10 ms UND Runden < 3 springe 1 wenn T >= 10 ms UND Runden >= 3 ende\n")
                                               << "start;+100"
                                               << "0:1=01|10:2=02|20:1=01|30:2=02|40:1=01|50:2=02|60:0=00"
                                               << AblZus::Beendet << 0;
        // Both branches switch on before either step is logged, hence 06 twice at 10 ms. Step 3 is
        // reached at 40 ms and waits there, because "mit 5" needs step 5 active as well. Step 5
        // begins at 60 ms, and the transition of step 3, whose 1 ms is long over, joins both into
        // step 6 at the same moment.
        QTest::newRow("parallel und wieder zusammen")
            << QByteArray("1 A0=-------- A1=-------- nach 10 ms parallel 2 4\n"
                          "2 A0=-------- A1=-------- N A0.1 nach 30 ms weiter\n"
                          "3 A0=-------- A1=-------- wenn T >= 1 ms springe 6 mit 5\n"
                          "4 A0=-------- A1=-------- N A0.2 nach 50 ms weiter\n"
                          "5 A0=-------- A1=-------- wenn T >= 1 ms springe 6 mit 3\n"
                          "6 A0=-------- A1=-------- N A0.7 nach 10 ms ende\n")
            << "start;+15;A0?06;+30;A0?04;+100"
            << "0:1=00|10:2=06|10:4=06|40:3=04|60:5=00|60:6=80|70:0=00" << AblZus::Beendet << 0;
        // The timer runs on from step 1, so it reaches 50 ms when step 2 is only 40 ms old. Step 3
        // sets the flag before its own condition is looked at, so it begins and ends at 50 ms.
        QTest::newRow("Merker und Zeitgeber")
            << QByteArray("merker Fertig\nzeitgeber Uhr\n1 A0=00000001 A1=-------- S Uhr nach 10 ms weiter\n"
                          "2 A0=00000010 A1=-------- wenn Uhr >= 50 ms weiter\n"
                          "3 A0=00000100 A1=-------- S Fertig wenn Fertig UND NICHT E0.0 ende\n")
            << "start;+100"
            << "0:1=01|10:2=02|50:3=04|50:0=00" << AblZus::Beendet << 0;
        QTest::newRow("Flanke im Schritt") << QByteArray(
            "1 A0=00000001 A1=-------- wenn E0.0 steigt weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n")
                                           << "E0=00;start;+5;E0=01;+5"
                                           << "0:1=01|6:2=02" << AblZus::Laeuft << 2;
        // The input is high before the start and does not change, so there is no edge and step 1
        // stays.
        QTest::newRow("Flanke: ein Pegel von Anfang an zählt nicht") << QByteArray(
            "1 A0=00000001 A1=-------- wenn E0.0 steigt weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n")
                                                                     << "E0=01;start;+50"
                                                                     << "0:1=01" << AblZus::Laeuft << 1;
        // Step 2 would last an hour; E1.7, set at 20 ms, ends the run at 21 with A0 at 00. The
        // state is Fehler and not Beendet, which tells the interlock from a normal end.
        QTest::newRow("Not-Aus aus jedem Schritt") << QByteArray(
            "notaus E1.7\n1 A0=00000001 A1=-------- nach 10 ms weiter\n2 A0=00000011 A1=-------- nach 1 h ende\n")
                                                   << "start;+20;E1=80;+5"
                                                   << "0:1=01|10:2=03|21:0=00" << AblZus::Fehler << 0;
        // The log counts clock time, the step its own: 50 + 1000 + 49 + 1 gives 1100 on the clock
        // but 100 in the step. The check before the last millisecond proves that 99 is not enough.
        QTest::newRow("Pause hält Schritt- und Zeitgeberzeit an")
            << QByteArray("1 A0=00000001 A1=-------- nach 100 ms weiter\n2 A0=00000010 A1=-------- nach 1 s ende\n")
            << "start;+50;pause;+1000;weiter;+49;A0?01;+1"
            << "0:1=01|1100:2=02" << AblZus::Laeuft << 2;
        // The first "schritt" starts the program and rests in step 1. The second, at 5 ms, passes
        // the 10 s wait at once. The third, at 10 ms, changes nothing because E0.0 is low; the
        // fourth, with E0.0 set, goes on at 15 ms. Between the words the run stays paused.
        QTest::newRow("Einzelschritte: die Zeit gilt als abgelaufen, eine Bedingung nicht")
            << QByteArray("1 A0=00000001 A1=-------- nach 10 s weiter\n2 A0=00000010 A1=-------- wenn E0.0 weiter\n"
                          "3 A0=00000100 A1=-------- nach 1 s ende\n")
            << "schritt;+5;schritt;+5;schritt;+5;E0=01;schritt;+5"
            << "0:1=01|5:2=02|15:3=04" << AblZus::Pausiert << 4;
        // Step 2 is entered and its output written before the run stops, so A0 is 02. Its 10 ms
        // then never run out, although the clock goes on to 100.
        QTest::newRow("Haltepunkt nach dem Betreten")
            << QByteArray("1 A0=00000001 A1=-------- nach 10 ms weiter\n2 A0=00000010 A1=-------- nach 10 ms ende\n")
            << "halt 2;start;+100"
            << "0:1=01|10:2=02" << AblZus::Pausiert << 2;
    }
    // Each row gets a fresh Stand, so no output or variable carries over. The log is compared
    // first, as it shows where a run went astray; state and A0 then check what is left after the
    // last step.
    void lauf()
    {
        QFETCH(QByteArray, programm);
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
};

// Runs on a QCoreApplication without a display, which is enough for signals and slots.
QTEST_GUILESS_MAIN(TstAblKet)
#include "tst_ablket.moc"
