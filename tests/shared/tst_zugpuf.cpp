// SPDX-License-Identifier: GPL-3.0-or-later
// The screen reader's events per object and frame: changes within a frame
// give one event, a change undone gives none, a hidden object none, and
// away from the focus an object speaks at most once a second, with its
// last value.
#include "shared/ZugPuf.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Ereignis {
    QObject* objekt;
    QAccessible::Event art;
    qint64 ms;
};
QList<Ereignis> gesendet;

void Zustand(QWidget* w)
{
    QAccessible::State s;
    s.checked = true;
    QAccessibleStateChangeEvent ev(w, s);
    ZugPufNeh(&ev);
}

void Beschreibung(QWidget* w, const QString& t)
{
    // As Qt does it, but past the bridge that a test does not have.
    const QSignalBlocker sperre(w);
    w->setAccessibleDescription(t);
    QAccessibleEvent ev(w, QAccessible::DescriptionChanged);
    ZugPufNeh(&ev);
}

void Haken(QCheckBox* c, bool an)
{
    c->setChecked(an);
    Zustand(c);
}
QElapsedTimer uhr;

void Aufnehmen(QAccessibleEvent* ev)
{
    gesendet.append({ev->object(), ev->type(), uhr.elapsed()});
}

int Zahl(QObject* o, QAccessible::Event art)
{
    int n = 0;
    for (const Ereignis& e : gesendet)
        n += e.objekt == o && e.art == art;
    return n;
}

}  // namespace

class TstZugPuf : public QObject {
    Q_OBJECT

    QWidget fen_;
    QCheckBox* che_ = nullptr;
    QLineEdit* feld_ = nullptr;

private slots:
    void initTestCase()
    {
        uhr.start();
        QAccessible::installUpdateHandler(Aufnehmen);
        ZugPufEin();
        auto* l = new QVBoxLayout(&fen_);
        che_ = new QCheckBox(QStringLiteral("Bit"), &fen_);
        feld_ = new QLineEdit(&fen_);
        l->addWidget(che_);
        l->addWidget(feld_);
        fen_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fen_));
        feld_->setFocus();
        // What each object was: known to the buffer from here on.
        Haken(che_, true);
        Beschreibung(che_, QStringLiteral("an"));
        QTest::qWait(1100);
        Haken(che_, false);
        QTest::qWait(1100);
    }
    void init() { gesendet.clear(); }

    // On and off within a frame: the bit is as it was, nothing to say.
    void zurueckInEinemBild()
    {
        Haken(che_, true);
        Haken(che_, false);
        QTest::qWait(100);
        QCOMPARE(Zahl(che_, QAccessible::StateChanged), 0);
    }

    // Three descriptions within a frame: one event, for the last.
    void einesJeBild()
    {
        QTest::qWait(1100);
        Beschreibung(che_, QStringLiteral("eins"));
        Beschreibung(che_, QStringLiteral("zwei"));
        Beschreibung(che_, QStringLiteral("drei"));
        Haken(che_, true);
        QTRY_COMPARE(Zahl(che_, QAccessible::DescriptionChanged), 1);
        QTRY_COMPARE(Zahl(che_, QAccessible::StateChanged), 1);
        QTest::qWait(100);
        QCOMPARE(Zahl(che_, QAccessible::DescriptionChanged), 1);
    }

    // Away from the focus: the second change a second after the first, and
    // then with the value it has by then.
    void abseitsEinmalJeSekunde()
    {
        QTest::qWait(1100);
        Haken(che_, false);
        QTRY_COMPARE(Zahl(che_, QAccessible::StateChanged), 1);
        const qint64 erst = gesendet.last().ms;
        Haken(che_, true);
        QTest::qWait(300);
        QCOMPARE(Zahl(che_, QAccessible::StateChanged), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Zahl(che_, QAccessible::StateChanged), 2, 3000);
        QVERIFY(gesendet.last().ms - erst >= 900);
    }

    // The focused field says each change in its frame.
    void amFokusJedesBild()
    {
        QVERIFY(feld_->hasFocus() || !QApplication::focusWidget());
        feld_->setFocus();
        for (int i = 0; i < 3; ++i) {
            Beschreibung(feld_, QString::number(i));
            QTRY_COMPARE_WITH_TIMEOUT(Zahl(feld_, QAccessible::DescriptionChanged), i + 1, 500);
        }
    }

    // A hidden object says nothing.
    void verborgen()
    {
        QTest::qWait(1100);
        che_->hide();
        Beschreibung(che_, QStringLiteral("versteckt"));
        QTest::qWait(1200);
        QCOMPARE(Zahl(che_, QAccessible::DescriptionChanged), 0);
        che_->show();
    }
};

QTEST_MAIN(TstZugPuf)
#include "tst_zugpuf.moc"
