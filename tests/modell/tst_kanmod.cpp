// SPDX-License-Identifier: GPL-3.0-or-later
// The channel model without any window: bit operations and what they
// signal, the cycles over the bus with their port traces and reports, and
// the operating sides' states, timers and pauses.
#include "bus/ModBus.h"
#include "bus/PortIo.h"
#include "modell/KanMod.h"
#include "shared/FarInd.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Records every access as "W888=3" / "R890=11"; reads give the register
// value of the nibble set for the module address selected last.
class SpuPor final : public PortIo {
public:
    void vbOut(int16_t port, int16_t wert) override
    {
        spur << QStringLiteral("W%1=%2").arg(port).arg(wert);
        if (port == PorSte && wert >= 8 && wert <= 11)
            adr_ = 11 - wert;
    }
    int16_t vbInp(int16_t port) override
    {
        const auto w = static_cast<int16_t>(nib[adr_] ^ 11);
        spur << QStringLiteral("R%1=%2").arg(port).arg(w);
        return w;
    }
    void setEin(int e0, int e1) { nib = {e0 & 15, e0 >> 4, e1 & 15, e1 >> 4}; }

    QStringList spur;
    std::array<int, 4> nib{};

private:
    int adr_ = 0;
};

QString Farben(const KanMod& m, Kanal k)
{
    QString s;
    for (int16_t i = 0; i < 8; ++i) {
        const int16_t f = m.farbe(k, i);
        s += f == FarWei ? 'W' : f == FarBla ? 'B' : f == FarRot ? 'R' : '?';
    }
    return s;
}

}  // namespace

class TstKanMod : public QObject {
    Q_OBJECT

    SpuPor port_;
    std::unique_ptr<ModBus> bus_;
    std::unique_ptr<KanMod> mod_;

private slots:
    void init()
    {
        port_ = SpuPor();
        bus_ = std::make_unique<ModBus>(port_);
        mod_ = std::make_unique<KanMod>(*bus_);
    }
    void cleanup()
    {
        mod_.reset();
        bus_.reset();
    }

    // Operations as a user does them; each letter one step:
    // a0..a7 / b0..b7 output click A0 / A1, e0..e7 / f0..f7 input click
    // E0 / E1, L / M clear inputs / outputs, R read (inputs 0x03, 0x81).
    void bitOperationen_data()
    {
        QTest::addColumn<QString>("schritte");
        QTest::addColumn<QStringList>("farben");  // E0, E1, A0, A1
        QTest::addColumn<QList<int>>("werte");
        QTest::newRow("output toggles") << "a7 a7 b1 b3"
                                        << QStringList{"WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WBWBWWWW"}
                                        << QList<int>{0, 0, 0, 0x0A};
        QTest::newRow("read bits cleared in both, red mark")
            << "R f4" << QStringList{"WWWWWWWW", "WWWWRWWW", "WWWWWWWW", "WWWWWWWW"} << QList<int>{0, 0x10, 0, 0};
        QTest::newRow("blue turns red, then white")
            << "R e1 e1" << QStringList{"WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW"} << QList<int>{0, 0, 0, 0};
        QTest::newRow("read replaces red") << "e5 R"
                                           << QStringList{"BBWWWWWW", "BWWWWWWB", "WWWWWWWW", "WWWWWWWW"}
                                           << QList<int>{0x03, 0x81, 0, 0};
        QTest::newRow("clears") << "R e6 a0 b7 L" << QStringList{"WWWWWWWW", "WWWWWWWW", "BWWWWWWW", "WWWWWWWB"}
                                << QList<int>{0, 0, 0x01, 0x80};
        QTest::newRow("clear outputs") << "a0 b7 M" << QStringList{"WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW"}
                                       << QList<int>{0, 0, 0, 0};
    }
    void bitOperationen()
    {
        QFETCH(QString, schritte);
        port_.setEin(0x03, 0x81);
        for (const QString& s : schritte.split(QLatin1Char(' '))) {
            const auto bit = static_cast<int16_t>(s.mid(1).toInt());
            switch (s[0].toLatin1()) {
            case 'a': mod_->ausBitKli(Kanal::A0, bit); break;
            case 'b': mod_->ausBitKli(Kanal::A1, bit); break;
            case 'e': mod_->einBitKli(Kanal::E0, bit); break;
            case 'f': mod_->einBitKli(Kanal::E1, bit); break;
            case 'L': mod_->einLoe(); break;
            case 'M': mod_->ausLoe(); break;
            case 'R': mod_->einZyk(); break;
            default: QFAIL(qPrintable(s));
            }
        }
        QFETCH(QStringList, farben);
        QFETCH(QList<int>, werte);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(Farben(*mod_, Kanal(k)), farben[k]);
            QCOMPARE(int(mod_->wert(Kanal(k))), werte[k]);
        }
    }

    // Clicks on the wrong side or outside 0..7 change nothing.
    void falscheKlicks()
    {
        QSignalSpy far(mod_.get(), &KanMod::farbeGeaendert);
        mod_->ausBitKli(Kanal::E0, 1);
        mod_->einBitKli(Kanal::A1, 1);
        mod_->ausBitKli(Kanal::A0, 8);
        mod_->ausBitKli(Kanal::A0, -1);
        mod_->ausWertSet(Kanal::E1, 0xFF);
        QCOMPARE(far.size(), 0);
        QCOMPARE(mod_->farbe(Kanal::A0, 9), FarWei);
    }

    // Only real changes are signalled; the display texts carry the leading
    // blank from the first refresh on.
    void signaleNurBeiAenderung()
    {
        QSignalSpy far(mod_.get(), &KanMod::farbeGeaendert);
        QSignalSpy anz(mod_.get(), &KanMod::anzeigeGeaendert);
        QCOMPARE(mod_->dezTex(Kanal::A1), QStringLiteral("0"));
        QCOMPARE(mod_->hexTex(Kanal::A1), QStringLiteral("00"));
        mod_->ausWertSet(Kanal::A1, 0xA5);
        QCOMPARE(far.size(), 4);
        QCOMPARE(mod_->dezTex(Kanal::A1), QStringLiteral(" 165"));
        QCOMPARE(mod_->hexTex(Kanal::A1), QStringLiteral("A5"));
        QCOMPARE(mod_->dezTex(Kanal::E0), QStringLiteral(" 0"));
        far.clear();
        anz.clear();
        mod_->ausWertSet(Kanal::A1, 0xA5);
        mod_->DatWerAnz();
        QCOMPARE(far.size(), 0);
        QCOMPARE(anz.size(), 0);

        QSignalSpy nam(mod_.get(), &KanMod::nameGeaendert);
        mod_->nameSet(Kanal::E1, 3, QStringLiteral("Taster"));
        mod_->nameSet(Kanal::E1, 3, QStringLiteral("Taster"));
        mod_->nameSet(Kanal::E1, 8, QStringLiteral("nirgends"));
        QCOMPARE(nam.size(), 1);
        QCOMPARE(mod_->name(Kanal::E1, 3), QStringLiteral("Taster"));
    }

    // The cycles reach the bus exactly as the bus routines do it, and report
    // the four bytes with a monotonic time stamp.
    void zyklenSpurUndMeldung()
    {
        QSignalSpy zyk(mod_.get(), &KanMod::zykGelaufen);
        mod_->ausBitKli(Kanal::A0, 3);
        QVERIFY(port_.spur.isEmpty());
        mod_->ausZyk();
        QCOMPARE(port_.spur, (QStringList{"W888=3", "W890=15", "W888=2", "W890=12", "W888=3", "W888=7"}));
        port_.spur.clear();
        mod_->ausZyk();
        QVERIFY(port_.spur.isEmpty());

        port_.setEin(0xA5, 0x3C);
        mod_->einZyk();
        QCOMPARE(port_.spur.size(), 28);
        QCOMPARE(port_.spur.mid(0, 7),
                 (QStringList{"W888=5", "W890=11", "W888=4", "W890=4", "R890=14", "W888=5", "W888=7"}));

        QCOMPARE(zyk.size(), 3);
        QCOMPARE(zyk[0][0].value<Seite>(), Seite::Aus);
        QCOMPARE(zyk[2][0].value<Seite>(), Seite::Ein);
        const QList<QVariant>& z = zyk[2];
        QCOMPARE((QList<int>{z[1].value<uint8_t>(), z[2].value<uint8_t>(), z[3].value<uint8_t>(), z[4].value<uint8_t>()}),
                 (QList<int>{0xA5, 0x3C, 0x08, 0x00}));
        QVERIFY(zyk[0][5].toLongLong() > 0);
        QVERIFY(zyk[2][5].toLongLong() >= zyk[1][5].toLongLong());
    }

    // State, caption and usable controls of a side, step by step:
    // T tick / clear by value (0 <-> 1), K button, 0/1/2 value set from
    // code, I interval set from code, W interval chosen by the user.
    void zustaende_data()
    {
        QTest::addColumn<QString>("schritte");
        QTest::addColumn<int>("zustand");
        QTest::addColumn<QString>("kap");
        QTest::addColumn<int>("takt");
        QTest::newRow("manual") << "" << int(BetSei::Zustand::Hand) << "Handbetrieb" << 1;
        QTest::newRow("ticked") << "1" << int(BetSei::Zustand::Bereit) << "Start" << 1;
        QTest::newRow("greyed is manual") << "2" << int(BetSei::Zustand::Hand) << "Handbetrieb" << 1;
        QTest::newRow("start takes the interval") << "W 1 K" << int(BetSei::Zustand::Lauf) << "Stop" << 250;
        QTest::newRow("user's interval waits for stop") << "1 K W" << int(BetSei::Zustand::Lauf) << "Stop" << 1;
        QTest::newRow("stop takes it") << "1 K W K" << int(BetSei::Zustand::Bereit) << "Start" << 250;
        QTest::newRow("interval from code stops") << "1 K I" << int(BetSei::Zustand::Bereit) << "Start" << 1;
        QTest::newRow("value from code stops") << "1 K 0" << int(BetSei::Zustand::Hand) << "Handbetrieb" << 1;
        QTest::newRow("restart") << "1 K K K" << int(BetSei::Zustand::Lauf) << "Stop" << 1;
        QTest::newRow("staSto in manual does nothing") << "S" << int(BetSei::Zustand::Hand) << "Handbetrieb" << 1;
    }
    void zustaende()
    {
        QFETCH(QString, schritte);
        for (BetSei* s : {&mod_->ein(), &mod_->aus()}) {
            for (const QString& c : schritte.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                switch (c[0].toLatin1()) {
                case 'K': s->knopf(); break;
                case 'S': s->staSto(); break;
                case 'W': QVERIFY(s->intervallWaehlen(250)); break;
                case 'I': QVERIFY(s->intervallSet(500)); break;
                default: QVERIFY(s->autWertSet(static_cast<int16_t>(c.toInt())));
                }
            }
            QTEST(int(s->zustand()), "zustand");
            QTEST(s->knopfText(), "kap");
            QTEST(s->taktIntervall(), "takt");
            QCOMPARE(s->laeuft(), s->zustand() == BetSei::Zustand::Lauf);
            QCOMPARE(s->autFrei(), !s->laeuft());
            QCOMPARE(s->loeFrei(), !s->laeuft());
        }
    }

    void werteBereich()
    {
        BetSei& s = mod_->ein();
        s.autWertSet(1);
        s.knopf();
        for (int16_t w : {int16_t(-1), int16_t(3)})
            QVERIFY(!s.autWertSet(w));
        for (int16_t w : {int16_t(0), int16_t(6001)}) {
            QVERIFY(!s.intervallSet(w));
            QVERIFY(!s.intervallWaehlen(w));
        }
        QVERIFY(s.laeuft());  // refused values leave a running side alone
        QCOMPARE(s.intervall(), int16_t(1));
        QVERIFY(s.intervallSet(6000));
        QVERIFY(!s.laeuft());
    }

    // A manual press runs one cycle at once; Start runs none until the
    // interval has passed, then the timer keeps cycling until Stop.
    void handUndAutomatik()
    {
        QSignalSpy zyk(mod_.get(), &KanMod::zykGelaufen);
        BetSei& aus = mod_->aus();
        aus.knopf();
        QCOMPARE(zyk.size(), 1);
        aus.autWertSet(1);
        aus.intervallWaehlen(40);
        aus.knopf();
        QCOMPARE(zyk.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(zyk.size() >= 4, 5000);
        QVERIFY(aus.zykProSek() > 0.0);
        aus.knopf();
        const qsizetype n = zyk.size();
        QTest::qWait(100);
        QCOMPARE(zyk.size(), n);
        QCOMPARE(aus.zykProSek(), 0.0);
        QVERIFY(mod_->ein().zustand() == BetSei::Zustand::Hand);
    }

    // Paused, a running side keeps its state but runs no timed cycle; pauses
    // nest; manual cycles still run. A stop during the pause stays a stop.
    void pause()
    {
        QSignalSpy zyk(mod_.get(), &KanMod::zykGelaufen);
        BetSei& ein = mod_->ein();
        ein.autWertSet(1);
        ein.knopf();
        QTRY_VERIFY(zyk.size() >= 2);
        ein.pausieren();
        ein.pausieren();
        const qsizetype n = zyk.size();
        QTest::qWait(50);
        QCOMPARE(zyk.size(), n);
        QCOMPARE(ein.zustand(), BetSei::Zustand::Lauf);
        QCOMPARE(ein.knopfText(), QStringLiteral("Stop"));
        QCOMPARE(ein.zykProSek(), 0.0);
        mod_->einZyk();
        QCOMPARE(zyk.size(), n + 1);
        ein.fortsetzen();
        QTest::qWait(50);
        QCOMPARE(zyk.size(), n + 1);
        ein.fortsetzen();
        QTRY_VERIFY(zyk.size() >= n + 3);

        ein.pausieren();
        ein.knopf();  // Stop while paused
        ein.fortsetzen();
        const qsizetype m = zyk.size();
        QTest::qWait(50);
        QCOMPARE(zyk.size(), m);
        QCOMPARE(ein.zustand(), BetSei::Zustand::Bereit);
        ein.fortsetzen();  // one too many: ignored
        QVERIFY(!ein.pausiert());
    }

    // Busy nests; only the first take and the last release are signalled,
    // and a release too many leaves the count alone.
    void belegtZaehlt()
    {
        QSignalSpy bel(mod_.get(), &KanMod::belegtGeaendert);
        mod_->freigeben();
        QVERIFY(!mod_->belegt());
        mod_->belegen();
        mod_->belegen();
        mod_->freigeben();
        QVERIFY(mod_->belegt());
        mod_->freigeben();
        QVERIFY(!mod_->belegt());
        mod_->freigeben();
        mod_->belegen();
        QCOMPARE(bel.size(), 3);
        QCOMPARE(bel[0][0].toBool(), true);
        QCOMPARE(bel[1][0].toBool(), false);
        QCOMPARE(bel[2][0].toBool(), true);
    }

    // A remote write: what reaches the port and the indicators, by the
    // state of the output side, busy and the diversion.
    void fernSchreiben_data()
    {
        QTest::addColumn<QString>("lage");   // H manual, L running, B busy, U diverted
        QTest::addColumn<int>("kanal");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("anzeige");    // A0 indicators afterwards
        QTest::addColumn<int>("schreibe");   // port writes
        QTest::addColumn<int>("umgeleitet"); // bytes handed to the diversion
        QTest::newRow("manual: one cycle at once") << "H" << int(Kanal::A0) << true << 0x5A << 12 << 0;
        QTest::newRow("running: sent at its tick") << "L" << int(Kanal::A0) << true << 0x5A << 0 << 0;
        QTest::newRow("busy: refused, nothing changes") << "B" << int(Kanal::A0) << false << 0x0F << 0 << 0;
        QTest::newRow("diverted: to the capture, no cycle") << "U" << int(Kanal::A0) << true << 0x5A << 0 << 1;
        QTest::newRow("diverted and busy: refused") << "UB" << int(Kanal::A0) << false << 0x0F << 0 << 0;
        QTest::newRow("an input channel: refused") << "H" << int(Kanal::E1) << false << 0x0F << 0 << 0;
    }
    void fernSchreiben()
    {
        QFETCH(QString, lage);
        QFETCH(int, kanal);
        mod_->ausWertSet(Kanal::A0, 0x0F);
        mod_->ausZyk();
        port_.spur.clear();
        std::vector<std::pair<Kanal, uint8_t>> weg;
        if (lage.contains(QLatin1Char('L'))) {
            mod_->aus().autWertSet(1);
            mod_->aus().intervallSet(6000);
            mod_->aus().knopf();
        }
        if (lage.contains(QLatin1Char('U')))
            mod_->ausUmleiten([&weg](Kanal k, uint8_t w) { weg.emplace_back(k, w); });
        if (lage.contains(QLatin1Char('B')))
            mod_->belegen();
        QSignalSpy far(mod_.get(), &KanMod::farbeGeaendert);
        QTEST(mod_->ausFernSet(Kanal(kanal), 0x5A), "ok");
        QTEST(int(mod_->wert(Kanal::A0)), "anzeige");
        QTEST(int(port_.spur.size()), "schreibe");
        QTEST(int(weg.size()), "umgeleitet");
        if (!weg.empty()) {
            QCOMPARE(weg[0].first, Kanal::A0);
            QCOMPARE(weg[0].second, uint8_t(0x5A));
        }
        QFETCH(bool, ok);
        if (!ok)
            QCOMPARE(far.size(), 0);
        QCOMPARE(mod_->wert(Kanal::E1), uint8_t(0));
    }

    // Once the diversion ends, remote writes run output cycles again, and
    // the byte the capture got is not sent twice.
    void umleitungEndet()
    {
        mod_->ausUmleiten([](Kanal, uint8_t) {});
        QVERIFY(mod_->umgeleitet());
        QVERIFY(mod_->ausFernSet(Kanal::A1, 0x80));
        QVERIFY(port_.spur.isEmpty());
        mod_->ausUmleiten({});
        QVERIFY(!mod_->umgeleitet());
        QVERIFY(mod_->ausFernSet(Kanal::A1, 0x81));
        QCOMPARE(port_.spur.size(), 12);  // both A1 nibbles: the module had neither
    }

    // A remote read runs one input cycle only when nothing else owns the
    // port or reads it on a timer; otherwise the last values stay.
    void fernLesen_data()
    {
        QTest::addColumn<QString>("lage");
        QTest::addColumn<int>("e0");
        QTest::newRow("manual: read now") << "H" << 0x21;
        QTest::newRow("running: last values") << "L" << 0x00;
        QTest::newRow("busy: last values") << "B" << 0x00;
        QTest::newRow("lent: last values") << "U" << 0x00;
    }
    void fernLesen()
    {
        QFETCH(QString, lage);
        port_.setEin(0x21, 0);
        if (lage == QLatin1String("L")) {
            mod_->ein().autWertSet(1);
            mod_->ein().intervallSet(6000);
            mod_->ein().knopf();
        } else if (lage == QLatin1String("B")) {
            mod_->belegen();
        } else if (lage == QLatin1String("U")) {
            mod_->ausUmleiten([](Kanal, uint8_t) {});
        }
        port_.spur.clear();
        mod_->einFernLes();
        QTEST(int(mod_->wert(Kanal::E0)), "e0");
        QCOMPARE(port_.spur.isEmpty(), lage != QLatin1String("H"));
    }
};

QTEST_GUILESS_MAIN(TstKanMod)
#include "tst_kanmod.moc"
