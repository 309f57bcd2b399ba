// SPDX-License-Identifier: GPL-3.0-or-later
// The channel window for keyboards and screen readers: Ctrl+Space and F1,
// the accessible names, the indicators' values and action,
// and the interval tooltips.
#include "bus/ModBus.h"
#include "support/FenAkt.h"
#include "bus/SimMod.h"
#include "channels/KanWid.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "shared/FarInd.h"
#include "shared/ProUmg.h"
#include "support/TesMelPra.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSet>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

QAccessibleInterface* Zug(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

}  // namespace

class TstKanZug : public QObject {
    Q_OBJECT

    SimMod sim_;
    std::unique_ptr<ModBus> bus_;
    std::unique_ptr<KanMod> mod_;
    TesMelPra mel_;
    ProUmg umg_{mel_};
    std::unique_ptr<frmKanalSteu> w_;

    // An indicator by its layout name ("shaKanA0_3"): a child of the field.
    QAccessibleInterface* anz(const QString& name) const
    {
        const int n = w_->anzFel()->index(name);
        if (n < 0)
            qFatal("%s fehlt", qPrintable(name));
        return Zug(w_->anzFel())->child(n);
    }
    QAccessibleInterface* anz(int n) const { return Zug(w_->anzFel())->child(n); }

    template <class T>
    T* kind(const QString& name) const
    {
        T* t = w_->findChild<T*>(name);
        if (!t)
            qFatal("%s fehlt", qPrintable(name));
        return t;
    }

private slots:
    void init()
    {
        bus_ = std::make_unique<ModBus>(sim_);
        mod_ = std::make_unique<KanMod>(*bus_);
        w_ = std::make_unique<frmKanalSteu>(umg_, *mod_);
        w_->show();
        FenAkt(w_.get());
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    }
    void cleanup()
    {
        w_.reset();
        mod_.reset();
    }

    void strgLeer_data();
    void strgLeer();
    void zugriffstasten();
    void f1Hilfe();
    void namen_data();
    void namen();
    void anzeigeWertUndAktion();
    void intervallTipp();
    void intervallTasten_data();
    void intervallTasten();
    void intervallVonEinstellungen();
    void namFelBit();
};

void TstKanZug::strgLeer_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("anzeige");
    QTest::addColumn<int>("kanal");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("nachher");  // value text of the bit after one press
    QTest::newRow("A0.3") << "txtAusKan0_3" << "shaKanA0_3" << int(Kanal::A0) << 3 << "1";
    QTest::newRow("A1.7") << "txtAusKan1_7" << "shaKanA1_7" << int(Kanal::A1) << 7 << "1";
    QTest::newRow("E0.0") << "txtEinKan0_0" << "shaKanE0_0" << int(Kanal::E0) << 0 << "markiert";
    QTest::newRow("E1.5") << "txtEinKan1_5" << "shaKanE1_5" << int(Kanal::E1) << 5 << "markiert";
}

void TstKanZug::strgLeer()
{
    QFETCH(QString, feld);
    QFETCH(QString, anzeige);
    QFETCH(int, kanal);
    QFETCH(int, bit);
    QFETCH(QString, nachher);
    const auto k = static_cast<Kanal>(kanal);
    auto* f = kind<QLineEdit>(feld);
    f->setFocus();
    QTest::keyClicks(f, QStringLiteral("Pumpe"));
    QTest::keyClick(f, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(anz(anzeige)->text(QAccessible::Description), nachher);
    QVERIFY(anz(anzeige)->state().checked);
    QVERIFY(mod_->farbe(k, static_cast<int16_t>(bit)) != FarWei);
    for (int i = 0; i < 8; ++i)
        if (i != bit)
            QCOMPARE(mod_->farbe(k, static_cast<int16_t>(i)), FarWei);
    // The field's own typing and the focus stay as they were.
    QCOMPARE(f->text(), QStringLiteral("Pumpe"));
    QVERIFY(f->hasFocus());
    QTest::keyClick(f, Qt::Key_Space);
    QCOMPARE(f->text(), QStringLiteral("Pumpe "));
    QTest::keyClick(f, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(mod_->farbe(k, static_cast<int16_t>(bit)), FarWei);
}

void TstKanZug::f1Hilfe()
{
    QSignalSpy hilfe(w_->MenHilPro(), &QAction::triggered);
    w_->txtEinKan1()[2]->setFocus();
    QTest::keyClick(w_->txtEinKan1()[2], Qt::Key_F1);
    QCOMPARE(hilfe.count(), 1);
    QVERIFY(w_->MenHilPro()->shortcut().isEmpty());  // the menu entry reads as before
}

void TstKanZug::namen_data()
{
    QTest::addColumn<QString>("objekt");
    QTest::addColumn<QString>("name");
    QTest::newRow("Anzeige A0.3") << "shaKanA0_3" << "A0.3 Ausgang";
    QTest::newRow("Anzeige E1.0") << "shaKanE1_0" << "E1.0 Eingang";
    QTest::newRow("Namensfeld") << "txtAusKan1_6" << "A1.6 Name";
    QTest::newRow("hexadezimal") << "lblAnzKanE1" << "E1 hexadezimal";
    QTest::newRow("dezimal") << "lblAnzKanA0D" << "A0 dezimal";
    QTest::newRow("Automatik") << "cheAusAut" << "Automatik Ausgangskanäle";
    QTest::newRow("Intervall") << "scrTimEin" << "Zeitintervall Eingangskanäle 1 ms";
    QTest::newRow("Löschen") << "comKanEinLös" << "Eingangskanäle löschen";
    QTest::newRow("Handbetrieb") << "comAusHan" << "Ausgangskanäle: Handbetrieb";
    QTest::newRow("Programm") << "cmdProSta" << "Programm starten";
}

void TstKanZug::namen()
{
    QFETCH(QString, objekt);
    QFETCH(QString, name);
    QAccessibleInterface* z = objekt.startsWith(QLatin1String("shaKan")) ? anz(objekt) : Zug(kind<QWidget>(objekt));
    QVERIFY(z);
    QCOMPARE(z->text(QAccessible::Name), name);
}

void TstKanZug::anzeigeWertUndAktion()
{
    // The field holds the 32 indicators and nothing else: check boxes with
    // a name of their own, a value and one action in German, and no value
    // interface, which would bring "Increase" and "Decrease".
    QAccessibleInterface* fel = Zug(w_->anzFel());
    QCOMPARE(fel->childCount(), 32);
    QVERIFY(!fel->text(QAccessible::Name).isEmpty());
    QSet<QString> namen;
    for (int n = 0; n < 32; ++n) {
        QAccessibleInterface* z = fel->child(n);
        QVERIFY(z);
        QCOMPARE(z->parent(), fel);
        QCOMPARE(fel->indexOfChild(z), n);
        QCOMPARE(z->role(), QAccessible::CheckBox);
        namen.insert(z->text(QAccessible::Name));
        QCOMPARE(z->text(QAccessible::Description), QStringLiteral("0"));
        QVERIFY(z->state().checkable);
        QVERIFY(!z->state().checked);
        QVERIFY(!z->state().focusable);
        QVERIFY(!z->valueInterface());
        QAccessibleActionInterface* akt = z->actionInterface();
        QVERIFY(akt);
        const QString soll = n < 16 ? QStringLiteral("Markieren") : QStringLiteral("Umschalten");
        QCOMPARE(akt->actionNames(), QStringList{soll});
        QCOMPARE(akt->localizedActionName(soll), soll);
        // Where a screen reader shows it: the indicator's box on screen.
        const QRect box = w_->anzFel()->box(n);
        QCOMPARE(z->rect(), QRect(w_->centralWidget()->mapToGlobal(box.topLeft()), box.size()));
        QCOMPARE(fel->childAt(z->rect().center().x(), z->rect().center().y()), z);
    }
    QCOMPARE(namen.size(), 32);

    // The action switches an output bit as a click does; it reaches the
    // module with the next output cycle.
    QAccessibleInterface* a03 = anz(QStringLiteral("shaKanA0_3"));
    a03->actionInterface()->doAction(QStringLiteral("Umschalten"));
    QCOMPARE(a03->text(QAccessible::Description), QStringLiteral("1"));
    QVERIFY(a03->state().checked);
    QCOMPARE(w_->lblAnzKanA0()->text(), QStringLiteral("08"));
    QCOMPARE(Zug(w_->lblAnzKanA0())->text(QAccessible::Description), QStringLiteral("08"));
    mod_->ausZyk();
    QCOMPARE(int(sim_.ausgang(0)), 0x08);

    // On an input it marks: read bits go white, the bit turns red.
    sim_.setEingang(1, 0x01);
    mod_->einZyk();
    QAccessibleInterface* e10 = anz(QStringLiteral("shaKanE1_0"));
    QCOMPARE(e10->text(QAccessible::Description), QStringLiteral("1"));
    anz(QStringLiteral("shaKanE1_4"))->actionInterface()->doAction(QStringLiteral("Markieren"));
    QCOMPARE(e10->text(QAccessible::Description), QStringLiteral("0"));
    QVERIFY(!e10->state().checked);
    QCOMPARE(anz(QStringLiteral("shaKanE1_4"))->text(QAccessible::Description), QStringLiteral("markiert"));
    QVERIFY(anz(QStringLiteral("shaKanE1_4"))->state().checked);
}

void TstKanZug::intervallTipp()
{
    QScrollBar* scr = w_->scrTimAus();
    const QRect vorher = scr->geometry();
    QCOMPARE(scr->toolTip(), QStringLiteral("1 ms"));
    scr->setFocus();
    for (int i = 0; i < 5; ++i)
        scr->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the arrow, five times 50
    QCOMPARE(scr->value(), 251);
    QCOMPARE(scr->toolTip(), QStringLiteral("251 ms"));
    QCOMPARE(Zug(scr)->text(QAccessible::Description), QStringLiteral("251 ms"));
    QCOMPARE(scr->geometry(), vorher);
    QCOMPARE(w_->scrTimEin()->toolTip(), QStringLiteral("1 ms"));
}

void TstKanZug::intervallTasten_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("tasten");  // key | modifiers, one after the other
    QTest::addColumn<int>("soll");
    const int S = int(Qt::ShiftModifier);
    // The handle moves the way the arrow points; the small step is 50, the
    // large 100; the ends stay the ends.
    QTest::newRow("Links") << 1001 << QList<int>{Qt::Key_Left} << 951;
    QTest::newRow("Rechts") << 1001 << QList<int>{Qt::Key_Right} << 1051;
    QTest::newRow("Runter") << 1001 << QList<int>{Qt::Key_Down} << 951;
    QTest::newRow("Hoch") << 1001 << QList<int>{Qt::Key_Up} << 1051;
    QTest::newRow("Bild runter") << 1001 << QList<int>{Qt::Key_PageDown} << 901;
    QTest::newRow("Bild hoch") << 1001 << QList<int>{Qt::Key_PageUp} << 1101;
    QTest::newRow("Pos1") << 1001 << QList<int>{Qt::Key_Home} << 1;
    QTest::newRow("Ende") << 1001 << QList<int>{Qt::Key_End} << 6000;
    QTest::newRow("Links am Anfang") << 1 << QList<int>{Qt::Key_Left} << 1;
    QTest::newRow("Rechts am Ende") << 6000 << QList<int>{Qt::Key_Right} << 6000;
    // Every value by keys: Shift with an arrow is 1 ms, digits and Return.
    QTest::newRow("Umschalt rechts") << 1 << QList<int>{Qt::Key_Right | S} << 2;
    QTest::newRow("Umschalt links") << 51 << QList<int>{Qt::Key_Left | S, Qt::Key_Down | S} << 49;
    QTest::newRow("Umschalt links am Anfang") << 1 << QList<int>{Qt::Key_Left | S} << 1;
    QTest::newRow("10 getippt") << 1 << QList<int>{Qt::Key_1, Qt::Key_0, Qt::Key_Return} << 10;
    QTest::newRow("Enter des Ziffernblocks") << 51 << QList<int>{Qt::Key_7, Qt::Key_Enter | int(Qt::KeypadModifier)} << 7;
    QTest::newRow("über 6000 getippt") << 1 << QList<int>{Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_Return}
                                       << 6000;
    QTest::newRow("0 getippt") << 51 << QList<int>{Qt::Key_0, Qt::Key_Return} << 1;
    QTest::newRow("Esc vergisst") << 51 << QList<int>{Qt::Key_2, Qt::Key_Escape, Qt::Key_Return} << 51;
    QTest::newRow("Pfeil nach Ziffern") << 51 << QList<int>{Qt::Key_2, Qt::Key_Right} << 101;
}

void TstKanZug::intervallTasten()
{
    QFETCH(int, start);
    QFETCH(QList<int>, tasten);
    QFETCH(int, soll);
    QScrollBar* scr = w_->scrTimAus();
    scr->setValue(start);
    scr->setFocus();
    for (int t : tasten)
        QTest::keyClick(scr, static_cast<Qt::Key>(t & ~int(Qt::KeyboardModifierMask)),
                        Qt::KeyboardModifiers(t & int(Qt::KeyboardModifierMask)));
    QCOMPARE(scr->value(), soll);
    QCOMPARE(mod_->aus().intervall(), soll);
    const QString ms = QStringLiteral("%1 ms").arg(soll);
    QCOMPARE(scr->toolTip(), ms);
    QCOMPARE(Zug(scr)->text(QAccessible::Description), ms);
    QCOMPARE(Zug(scr)->text(QAccessible::Name), QStringLiteral("Zeitintervall Ausgangskanäle ") + ms);
}

// Settings set the interval through the model, which sets the scroll bar
// with its signals blocked: the tooltip follows all the same.
void TstKanZug::intervallVonEinstellungen()
{
    QVERIFY(w_->scrTimEinSet(6000));
    QCOMPARE(w_->scrTimEin()->toolTip(), QStringLiteral("6000 ms"));
    QVERIFY(w_->scrTimEinSet(1));
    QCOMPARE(w_->scrTimEin()->value(), 1);
    QCOMPARE(w_->scrTimEin()->toolTip(), QStringLiteral("1 ms"));
    QCOMPARE(Zug(w_->scrTimEin())->text(QAccessible::Description), QStringLiteral("1 ms"));
}

// The name field is labelled by its bit label, which says the bit's value,
// and carries the value as its state and description, also after Ctrl+Space.
void TstKanZug::namFelBit()
{
    QLineEdit* feld = w_->txtAusKan0()[3];
    QLabel* bit = w_->lblSP()[19];
    QAccessibleInterface* z = Zug(feld);
    QVERIFY(z->textInterface());
    QVERIFY(z->editableTextInterface());
    QVERIFY(!z->valueInterface());  // no increase or decrease on a text field
    const auto labels = z->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), bit);
    QCOMPARE(Zug(bit)->text(QAccessible::Name), QStringLiteral("A0.3 ist 0"));
    QCOMPARE(bit->text(), QStringLiteral("A0.3"));
    QVERIFY(!z->state().checked);
    feld->setFocus();
    QTest::keyClick(feld, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(Zug(bit)->text(QAccessible::Name), QStringLiteral("A0.3 ist 1"));
    QCOMPARE(z->text(QAccessible::Description), QStringLiteral("A0.3 ist 1"));
    QVERIFY(z->state().checked);
    QCOMPARE(feld->text(), QString());  // Ctrl+Space types nothing
    // Text through the interface, as a screen reader's edit would.
    z->editableTextInterface()->insertText(0, QStringLiteral("Pumpe"));
    QCOMPARE(feld->text(), QStringLiteral("Pumpe"));
    QCOMPARE(z->textInterface()->text(1, 3), QStringLiteral("um"));
    QCOMPARE(z->textInterface()->characterCount(), 5);
}

QTEST_MAIN(TstKanZug)
#include "tst_kanzug.moc"

// The operating box's buttons have access keys that no menu title of the
// window uses, and their captions keep their exact texts; the key presses
// the button.
void TstKanZug::zugriffstasten()
{
    QSet<QChar> menue;
    for (QAction* a : w_->menuBar()->actions()) {
        const qsizetype i = a->text().indexOf(QLatin1Char('&'));
        if (i >= 0 && i + 1 < a->text().size())
            menue.insert(a->text().at(i + 1).toUpper());
    }
    QVERIFY(menue.contains(QLatin1Char('D')));
    QSet<QKeySequence> gesehen;
    for (QPushButton* k : {w_->comEinHan(), w_->comAusHan(), w_->comKanEinLös(), w_->comkanAusLös()}) {
        const QKeySequence t = k->shortcut();
        QVERIFY2(!t.isEmpty(), qPrintable(k->objectName()));
        QCOMPARE(t[0].keyboardModifiers(), Qt::AltModifier);
        const QChar buchstabe = QKeySequence(t[0].key()).toString().at(0).toUpper();
        QVERIFY2(!menue.contains(buchstabe), qPrintable(k->objectName()));
        QVERIFY(!gesehen.contains(t));
        gesehen.insert(t);
        QVERIFY(!k->text().contains(QLatin1Char('&')));
    }
    QSignalSpy geklickt(w_->comKanEinLös(), &QPushButton::clicked);
    QTest::keyClick(w_.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(geklickt.size(), 1);
}
