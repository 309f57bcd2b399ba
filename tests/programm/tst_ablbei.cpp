// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped examples run without a window on the simulated module in
// loopback (A0 -> E0, A1 -> E1, so the test's A1 bits are the inputs),
// with a clock the test moves: each step's start and the module's A0
// latch at that moment, against the sequence the example's comment
// promises.
#include "UhrTes.h"

#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "programm/AblDat.h"
#include "programm/AblLau.h"

#include <QDir>
#include <QTest>

namespace {

struct Stand {
    SimMod sim;
    ModBus bus{sim};
    KanMod mod{bus};
    UhrTes uhr;
    AblLau lau{mod, uhr};
    QStringList log;

    explicit Stand(const QString& name)
    {
        sim.setRueckkopplung(true);
        QString f;
        const std::optional<AblPro> p = AblDatLes(QDir(QStringLiteral(YRN_BEISPIELE)).filePath(name), &f);
        if (!p)
            qFatal("%s", qPrintable(f));
        lau.programmSet(*p);
        QObject::connect(&lau, &AblLau::schrittBegonnen, [this](int nr, qint64 us) {
            log << QStringLiteral("%1:%2=%3")
                       .arg((us - 1000000) / 1000)
                       .arg(nr)
                       .arg(QStringLiteral("%1").arg(sim.ausgang(0), 2, 16, QLatin1Char('0')).toUpper());
        });
    }
    // "start", "+MS", "A1=HH" (the inputs E1 through the loopback).
    void ablauf(const QString& skript)
    {
        for (const QString& roh : skript.split(u';', Qt::SkipEmptyParts)) {
            const QString b = roh.trimmed();
            if (b == QLatin1String("start"))
                QVERIFY(lau.starten());
            else if (b.startsWith(u'+'))
                uhr.vorstellen(b.mid(1).toLongLong());
            else if (b.startsWith(QLatin1String("A1=")))
                QVERIFY(mod.ausFernSet(Kanal::A1, uint8_t(b.mid(3).toUInt(nullptr, 16))));
            else
                qFatal("unknown script word %s", qPrintable(b));
        }
    }
};

}  // namespace

class TstAblBei : public QObject {
    Q_OBJECT

private slots:
    void beispiele_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("skript");
        QTest::addColumn<QString>("log");
        QTest::addColumn<AblZus>("zustand");
        QTest::addColumn<int>("a0");  // the module's A0 latch at the end

        QTest::newRow("Ampel") << "AMPEL.ABL"
                               << "start;+8500"
                               << "0:1=01|3000:2=03|4000:3=04|7000:4=02|8000:1=01" << AblZus::Laeuft << 1;
        QTest::newRow("Lauflicht")
            << "LAUFLICHT.ABL"
            << "start;+1700"
            << "0:1=01|200:2=02|400:3=04|600:4=08|800:5=10|1000:6=20|1200:7=40|1400:8=80|1600:1=01" << AblZus::Laeuft
            << 1;
        // The motor: forward, E1.0 turns it back after 110 ms, forward again
        // after 190 ms; it stops when half-step 1 is reached the sixth time.
        QTest::newRow("Schrittmotor")
            << "SCHRITTMOTOR.ABL"
            << "start;+110;A1=01;+80;A1=00;+2000"
            << "0:1=00|20:2=01|40:3=03|60:4=02|80:5=06|100:6=04|120:5=06|140:4=02|160:3=03|180:2=01|"
               "200:3=03|220:4=02|240:5=06|260:6=04|280:7=0C|300:8=08|320:9=09|340:2=01|360:3=03|"
               "380:4=02|400:5=06|420:6=04|440:7=0C|460:8=08|480:9=09|500:2=01|520:3=03|540:4=02|"
               "560:5=06|580:6=04|600:7=0C|620:8=08|640:9=09|660:2=01|680:3=03|700:4=02|720:5=06|"
               "740:6=04|760:7=0C|780:8=08|800:9=09|820:2=01|820:0=00"
            << AblZus::Beendet << 0;
        QTest::newRow("Fußgängerampel: Anforderung")
            << "FUSSGAENGERAMPEL.ABL"
            << "start;+3000;A1=01;+20;A1=00;+10000"
            << "0:1=14|3001:2=54|5001:3=52|6001:4=A1|10001:5=13|11001:1=14" << AblZus::Laeuft << 0x14;
        QTest::newRow("Fußgängerampel: Querverkehr, Anforderung darin")
            << "FUSSGAENGERAMPEL.ABL"
            << "start;+12000;A1=01;+20;A1=00;+6000"
            << "0:1=14|10000:6=12|11000:7=11|12001:4=A1|16001:5=13|17001:1=14" << AblZus::Laeuft << 0x14;
        QTest::newRow("Mischbehälter: zwei Chargen")
            << "MISCHBEHAELTER.ABL"
            << "start;+10;A1=01;+10;A1=00;+500;A1=02;+500;A1=06;+3000;A1=00;+1000;A1=08;+10;A1=00;+500;A1=02;+500;A1="
               "06;"
               "+3000;A1=08;+10000"
            // Both chains at once (3 and 6), joined in 8 when both are done.
            << "0:1=00|11:2=80|11:3=89|11:6=89|521:4=8A|1021:5=88|3011:7=80|3011:8=84|5011:9=90|5021:2=80|5021:3=89|"
               "5021:6=89|5531:4=8A|6031:5=88|8021:7=80|8021:8=84|10021:9=90|10021:0=00"
            << AblZus::Beendet << 0;
        QTest::newRow("Mischbehälter: Not-Aus beim Heizen")
            << "MISCHBEHAELTER.ABL"
            << "start;+10;A1=01;+10;A1=00;+500;A1=80;+10"
            << "0:1=00|11:2=80|11:3=89|11:6=89|521:0=00" << AblZus::Fehler << 0;
    }
    void beispiele()
    {
        QFETCH(QString, datei);
        QFETCH(QString, skript);
        QFETCH(QString, log);
        QFETCH(AblZus, zustand);
        QFETCH(int, a0);
        Stand s(datei);
        s.ablauf(skript);
        QCOMPARE(s.lau.zustand(), zustand);
        QCOMPARE(int(s.sim.ausgang(0)), a0);
        QCOMPARE(s.log.join(u'|'), log);
    }
};

QTEST_GUILESS_MAIN(TstAblBei)
#include "tst_ablbei.moc"
