// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/ProUmg.h"
#include "support/TesMelPra.h"
#include "windows/frmStartBild.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// A clock that moves only when the sequence waits; at each wait it notes
// which blocks have appeared, and it can let the timer tick again.
class TesUhr final : public StaUhr {
public:
    explicit TesUhr(frmStartBild* fen) : fen_(fen) {}
    void starten() override
    {
        ++starts;
        t0_ = t_;
    }
    qint64 vergangen() const override { return t_ - t0_; }
    void warten(qint64 msek) override
    {
        Notieren();
        if (nochmalTicken && fen_) {
            nochmalTicken = false;
            QMetaObject::invokeMethod(fen_->tmrStaTim1, "timeout", Qt::DirectConnection);
        }
        QCoreApplication::processEvents();
        t_ += msek;
    }
    void Notieren()
    {
        if (!fen_)
            return;
        for (int i = 0; i < 10; ++i) {
            if (fen_->lblDatFor[size_t(i)]->autoFillBackground() && !reihenfolge.contains(i)) {
                reihenfolge << i;
                zeiten << vergangen();
            }
        }
    }

    QList<int> reihenfolge;
    QList<qint64> zeiten;
    int starts = 0;
    bool nochmalTicken = true;

private:
    QPointer<frmStartBild> fen_;
    qint64 t_ = 50000;
    qint64 t0_ = 0;
};

}  // namespace

class TstStartbild : public QObject {
    Q_OBJECT
private slots:
    void loadedState()
    {
        auto* w = new frmStartBild(umg_, {});
        QCOMPARE(w->windowTitle(), QStringLiteral("Startbildschirm"));
        QCOMPARE(w->size(), QSize(518, 320));
        QCOMPARE(w->Image1->pixmap().size(), QSize(518, 320));
        // A screen reader names the picture.
        QCOMPARE(QAccessible::queryAccessibleInterface(w->Image1)->text(QAccessible::Name), QStringLiteral("Startbild"));
        QCOMPARE(w->tmrStaTim1->interval(), 3000);
        QVERIFY(w->tmrStaTim1->isActive());
        for (QLabel* l : {w->lblBauGru, w->lblKurFor, w->lblVerNum, w->lblDatIni})
            QVERIFY(l->text().isEmpty());
        QCOMPARE(w->lblDatRan->frameShape(), QFrame::NoFrame);
        for (QLabel* b : w->lblDatFor)
            QVERIFY(!b->autoFillBackground());
        QCOMPARE(w->lblDatFor[9]->geometry(), QRect(170, 288, 8, 13));  // 2550, 4320, 120, 195 twips
        delete w;
    }

    void sequenceRunsOnceAndEnds()
    {
        int gerufen = 0;
        QStringList beimRuf;
        QPointer<frmStartBild> w;
        TesUhr* uhr = nullptr;
        qint64 rufZeit = -1;
        QFrame::Shape rahmen = QFrame::NoFrame;
        w = new frmStartBild(umg_, [&] {
            ++gerufen;
            rufZeit = uhr->vergangen();
            uhr->Notieren();
            beimRuf << w->lblBauGru->text() << w->lblKurFor->text() << w->lblVerNum->text() << w->lblDatIni->text();
            rahmen = w->lblDatRan->frameShape();
        });
        umg_.reg.uebernehmen(w);
        auto eigen = std::make_unique<TesUhr>(w);
        uhr = eigen.get();
        w->UhrSet(std::move(eigen));
        w->show();

        // The first tick, 3000 ms after loading.
        QMetaObject::invokeMethod(w->tmrStaTim1, "timeout", Qt::DirectConnection);

        QCOMPARE(gerufen, 1);
        QCOMPARE(uhr->starts, 1);  // the tick during the wait did not start it again
        QCOMPARE(uhr->reihenfolge, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(uhr->zeiten, (QList<qint64>{0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800}));
        QCOMPARE(rufZeit, 3000);
        QCOMPARE(beimRuf, (QStringList{"Ein- und Ausgabemodul", "YRN", "V 00", "Ladevorgang"}));
        QCOMPARE(rahmen, QFrame::Box);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(gerufen, 1);
    }

    void waitKeepsHandlingEvents()
    {
        // An event that falls due halfway through the wait is handled during
        // it, and the wait lasts as long as asked: one that returned at once,
        // or handled events only before waiting, fails here.
        EchUhr uhr;
        qint64 behandelt = -1;
        uhr.starten();
        QTimer::singleShot(40, Qt::PreciseTimer, [&] { behandelt = uhr.vergangen(); });
        uhr.warten(80);
        const qint64 danach = uhr.vergangen();
        QVERIFY2(behandelt >= 40 && behandelt < danach, qPrintable(QString::number(behandelt)));
        QVERIFY2(danach >= 80, qPrintable(QString::number(danach)));
    }

    void closedEarlyOpensChannelWindowOnce()
    {
        int gerufen = 0;
        QPointer<frmStartBild> w = new frmStartBild(umg_, [&] { ++gerufen; });
        umg_.reg.uebernehmen(w);
        w->show();
        w->close();
        QCOMPARE(gerufen, 1);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(gerufen, 1);
    }

private:
    TesMelPra mel_;
    ProUmg umg_{mel_};
};

QTEST_MAIN(TstStartbild)
#include "tst_startbild.moc"
