// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and screen readers in every window: the 2-px focus frame, Return on
// a focused push button, windows as named frames without their decoration,
// combo boxes named by their labels.
#include "shared/FenHil.h"
#include "shared/ZugSti.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>

// A window of the program's own, as the windows are.
class frmTes : public QWidget {
    Q_OBJECT
public:
    frmTes() : QWidget(nullptr, Qt::Window) {}
};

class TstZugSti : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ZugTasEin(*qApp);
        ZugFabEin();
    }

    void fokusRahmen_data()
    {
        QTest::addColumn<QString>("art");
        QTest::newRow("Bildlaufleiste") << "scr";
        QTest::newRow("Knopf") << "kno";
        QTest::newRow("Feld") << "txt";
    }
    // With the focus, the outer two pixel rows are the highlight colour all
    // round; without it, the control looks as the platform style draws it.
    void fokusRahmen()
    {
        QFETCH(QString, art);
        ZugSti sti(QStyleFactory::create(QStringLiteral("Fusion")));
        QWidget w;
        std::unique_ptr<QWidget> c;
        if (art == QLatin1String("scr"))
            c = std::make_unique<QScrollBar>(Qt::Horizontal, &w);
        else if (art == QLatin1String("kno"))
            c = std::make_unique<QPushButton>(QStringLiteral("Start"), &w);
        else
            c = std::make_unique<QLineEdit>(&w);
        c->setStyle(&sti);
        c->resize(97, 25);
        QImage bild(c->size(), QImage::Format_RGB32);
        auto zeichnen = [&](bool fokus) {
            bild.fill(Qt::black);
            QPainter p(&bild);
            if (art == QLatin1String("scr")) {
                QStyleOptionSlider opt;
                opt.initFrom(c.get());
                auto* s = static_cast<QScrollBar*>(c.get());
                opt.subControls = QStyle::SC_All;
                opt.orientation = Qt::Horizontal;
                opt.minimum = s->minimum();
                opt.maximum = s->maximum();
                opt.pageStep = s->pageStep();
                opt.state.setFlag(QStyle::State_HasFocus, fokus);
                opt.state |= QStyle::State_Horizontal;
                sti.drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, c.get());
            } else if (art == QLatin1String("kno")) {
                QStyleOptionButton opt;
                opt.initFrom(c.get());
                opt.text = QStringLiteral("Start");
                opt.state.setFlag(QStyle::State_HasFocus, fokus);
                sti.drawControl(QStyle::CE_PushButton, &opt, &p, c.get());
            } else {
                QStyleOptionFrame opt;
                opt.initFrom(c.get());
                opt.lineWidth = 1;
                opt.state.setFlag(QStyle::State_HasFocus, fokus);
                sti.drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, c.get());
            }
        };
        const QRgb hell = c->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        zeichnen(true);
        const QRect r = bild.rect();
        for (int d = 0; d < ZugRahBre; ++d) {
            for (int x = r.left() + d; x <= r.right() - d; ++x) {
                QCOMPARE(bild.pixel(x, r.top() + d), hell);
                QCOMPARE(bild.pixel(x, r.bottom() - d), hell);
            }
            for (int y = r.top() + d; y <= r.bottom() - d; ++y) {
                QCOMPARE(bild.pixel(r.left() + d, y), hell);
                QCOMPARE(bild.pixel(r.right() - d, y), hell);
            }
        }
        const QImage mit = bild;
        zeichnen(false);
        QVERIFY(bild != mit);
    }

    void returnDrueckt_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("mod");
        QTest::addColumn<int>("klicks");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        QTest::newRow("Enter am Ziffernblock") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Strg+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Leertaste wie immer") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
    }
    // Return presses the focused button of a plain window (no dialog, no
    // default button), and only that one.
    void returnDrueckt()
    {
        QFETCH(int, taste);
        QFETCH(int, mod);
        QFETCH(int, klicks);
        QWidget w;
        auto* a = new QPushButton(QStringLiteral("A"), &w);
        auto* b = new QPushButton(QStringLiteral("B"), &w);
        b->move(0, 40);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        b->setFocus();
        QSignalSpy spyA(a, &QPushButton::clicked), spyB(b, &QPushButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(taste),
                        static_cast<Qt::KeyboardModifiers>(mod));
        QTRY_COMPARE(spyB.size(), klicks);
        QTest::qWait(50);
        QCOMPARE(spyB.size(), klicks);
        QCOMPARE(spyA.size(), 0);
    }

    // A program window is a frame named by its caption; drawn lines are not
    // in the tree, named controls are.
    void fensterOhneZier()
    {
        frmTes w;
        w.setWindowTitle(QStringLiteral("Parallele Schnittstelle"));
        QFrame* linie = FenLin(&w, QStringLiteral("Line1_0"), 0, 0, 1500, 0, 3, Qt::blue);
        auto* k = new QPushButton(QStringLiteral("Schließen"), &w);
        QAccessibleInterface* z = QAccessible::queryAccessibleInterface(&w);
        QVERIFY(z);
        QCOMPARE(z->role(), QAccessible::Window);
        QCOMPARE(z->text(QAccessible::Name), QStringLiteral("Parallele Schnittstelle"));
        QCOMPARE(z->childCount(), 1);
        QCOMPARE(z->child(0)->object(), k);
        QCOMPARE(z->indexOfChild(QAccessible::queryAccessibleInterface(k)), 0);
        QVERIFY(ZugZie(linie));
    }

    // A combo box says its label, not its entry; the entry is its value.
    void komboName()
    {
        QWidget w;
        auto* l = new QLabel(QStringLiteral("&Leitung:"), &w);
        auto* c = new QComboBox(&w);
        c->addItems({QStringLiteral("A0.0"), QStringLiteral("A0.1")});
        l->setBuddy(c);
        c->setCurrentIndex(1);
        QAccessibleInterface* z = QAccessible::queryAccessibleInterface(c);
        QCOMPARE(z->role(), QAccessible::ComboBox);
        QCOMPARE(z->text(QAccessible::Name), QStringLiteral("Leitung:"));
        QCOMPARE(z->text(QAccessible::Value), QStringLiteral("A0.1"));
        c->setAccessibleName(QStringLiteral("Leitung"));
        QCOMPARE(z->text(QAccessible::Name), QStringLiteral("Leitung"));
        QCOMPARE(z->childCount(), 1);
    }
};

QTEST_MAIN(TstZugSti)
#include "tst_zugsti.moc"
