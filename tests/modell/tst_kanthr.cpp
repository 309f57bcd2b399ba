// SPDX-License-Identifier: GPL-3.0-or-later
// The model's cycle thread: the port is driven from it alone, a caller that
// is held up holds up no tick, every cycle is still reported in order, and
// a call's effect is there when it returns.
#include "bus/ModBus.h"
#include "bus/PortIo.h"
#include "modell/KanMod.h"
#include "modell/MonUhr.h"
#include "shared/FarInd.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Counts read transfers and notes any access from a thread other than the
// one given; inputs follow what was last written to A0 (a test plug).
class ZaePor final : public PortIo {
public:
    void vbOut(int16_t port, int16_t wert) override
    {
        pruefen();
        ++schreibungen;
        if (port == PorSte && wert >= 8 && wert <= 11)
            adr_ = 11 - wert;
    }
    int16_t vbInp(int16_t) override
    {
        pruefen();
        ++lesungen;
        return static_cast<int16_t>(ein.load() ^ 11);
    }
    void pruefen()
    {
        if (QThread::currentThread() != erlaubt.load())
            ++fremd;
    }
    std::atomic<QThread*> erlaubt = nullptr;
    std::atomic<int> fremd = 0;
    std::atomic<int> lesungen = 0;
    std::atomic<int> schreibungen = 0;
    std::atomic<int> ein = 0;

private:
    int adr_ = 0;
};

}  // namespace

class TstKanThr : public QObject {
    Q_OBJECT

    ZaePor port_;
    std::unique_ptr<ModBus> bus_;
    std::unique_ptr<KanMod> mod_;

private slots:
    void init()
    {
        port_.fremd = 0;
        port_.lesungen = 0;
        port_.schreibungen = 0;
        bus_ = std::make_unique<ModBus>(port_);
        mod_ = std::make_unique<KanMod>(*bus_);
        port_.erlaubt = mod_->zyklusThread();
    }
    void cleanup()
    {
        mod_.reset();
        bus_.reset();
    }

    // Manual, remote and timed cycles all drive the port from the cycle
    // thread; the signals come on the caller's thread.
    void nurDerZyklusThread()
    {
        QVERIFY(mod_->zyklusThread() != QThread::currentThread());
        QThread* gemeldet = nullptr;
        connect(mod_.get(), &KanMod::zykGelaufen, this, [&] { gemeldet = QThread::currentThread(); });
        mod_->einZyk();
        QCOMPARE(gemeldet, QThread::currentThread());
        mod_->ausBitKli(Kanal::A0, 2);
        mod_->ausZyk();
        QVERIFY(mod_->ausFernSet(Kanal::A1, 0x81));
        mod_->einFernLes();
        BetSei& ein = mod_->ein();
        ein.autWertSet(1);
        ein.knopf();
        QTRY_VERIFY(port_.lesungen.load() >= 40);
        ein.knopf();
        QCOMPARE(port_.fremd.load(), 0);
    }

    // The caller's thread held up for 300 ms (a long paint, a modal wait):
    // the input side ticks on meanwhile, and afterwards every cycle is
    // reported, in order, with its own time stamp.
    void aufruferGehemmt()
    {
        QList<qint64> zeiten;
        connect(mod_.get(), &KanMod::zykGelaufen, this,
                [&](Seite s, uint8_t, uint8_t, uint8_t, uint8_t, qint64 t) {
                    if (s == Seite::Ein)
                        zeiten << t;
                });
        BetSei& ein = mod_->ein();
        ein.autWertSet(1);
        ein.knopf();
        const int vorher = port_.lesungen.load();
        const qint64 bis = MonUs() + 300'000;
        while (MonUs() < bis) {
        }  // no event processed here
        const int gelesen = (port_.lesungen.load() - vorher) / 4;
        // 300 at 1 ms on a quiet machine; held up it would be none or one.
        // A loaded machine (two test runs at once) gives the thread less
        // time, so only "it ticked on" is asked, not how fast.
        QVERIFY2(gelesen >= 30, qPrintable(QString::number(gelesen)));
        ein.knopf();  // Stop: every cycle so far has been reported when it returns
        QCOMPARE(qsizetype(port_.lesungen.load() / 4), zeiten.size());
        for (qsizetype i = 1; i < zeiten.size(); ++i)
            QVERIFY(zeiten[i] > zeiten[i - 1]);
    }

    // A call's effect is in place when it returns: a click is sent by the
    // very next output cycle, and the values a cycle read can be read at once.
    void wirkungBeiRueckkehr()
    {
        BetSei& aus = mod_->aus();
        aus.autWertSet(1);
        aus.knopf();  // ticking every 1 ms while we click
        for (int16_t i = 0; i < 8; ++i) {
            mod_->ausBitKli(Kanal::A0, i);
            QCOMPARE(mod_->farbe(Kanal::A0, i), FarBla);
        }
        QCOMPARE(mod_->wert(Kanal::A0), uint8_t(0xFF));
        aus.knopf();
        port_.ein = 5;
        mod_->einZyk();
        QCOMPARE(mod_->wert(Kanal::E0), uint8_t(0x55));
        QCOMPARE(mod_->dezTex(Kanal::E0), QStringLiteral(" 85"));
    }

    // A caller that calls without pause (a flood of remote reads in manual
    // operation, clicks): the due ticks still come first, none waits behind
    // the calls.
    void tickVorAufrufen()
    {
        BetSei& ein = mod_->ein();
        ein.autWertSet(1);
        ein.knopf();
        const int vorher = port_.lesungen.load();
        const qint64 bis = MonUs() + 300'000;
        while (MonUs() < bis)
            mod_->ausBitKli(Kanal::A0, 0);
        const int gelesen = (port_.lesungen.load() - vorher) / 4;
        ein.knopf();
        // 300 at 1 ms; starved by the calls it would be none. Loaded
        // machines give the thread less, so only "it ticked on" is asked.
        QVERIFY2(gelesen >= 30, qPrintable(QString::number(gelesen)));
    }

    // Remote writes while the output side runs cost no call each: they
    // coalesce until the next tick, a read sees the last one at once, and
    // the module gets the last one with the next output cycle.
    void fernSchreibenVerschmilzt()
    {
        BetSei& aus = mod_->aus();
        aus.autWertSet(1);
        aus.knopf();
        const int vorher = port_.schreibungen.load();
        const qint64 ab = MonUs();
        for (int i = 0; i < 20000; ++i) {
            QVERIFY(mod_->ausFernSet(Kanal::A0, uint8_t(i)));
            QCOMPARE(mod_->wert(Kanal::A0), uint8_t(i));
        }
        QVERIFY(mod_->ausFernSet(Kanal::A0, 0xA5));
        const qint64 ms = (MonUs() - ab) / 1000;
        // 0xA5 after 0x1F: bit 1 goes off, bit 7 on.
        QTRY_COMPARE(mod_->farbe(Kanal::A0, 7), FarBla);
        QCOMPARE(mod_->farbe(Kanal::A0, 1), FarWei);
        QTRY_VERIFY(port_.schreibungen.load() > vorher);
        aus.knopf();
        QCOMPARE(mod_->wert(Kanal::A0), uint8_t(0xA5));
        // At most one output transfer (two nibbles, 12 writes) a tick, not
        // one per write: 20,000 writes would be 240,000.
        const int geschrieben = port_.schreibungen.load() - vorher;
        QVERIFY2(geschrieben <= 12 * (ms + 50), qPrintable(QStringLiteral("%1 in %2 ms").arg(geschrieben).arg(ms)));
    }
};

QTEST_GUILESS_MAIN(TstKanThr)
#include "tst_kanthr.moc"
