// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/TexZug.h"

#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace {

// Gives line edits, spin boxes and marked labels their own screen-reader interfaces. TexZugEin
// registers Fabrik with Qt, which then calls it with an object's class names, and Fabrik chooses
// by class name and by two dynamic properties set on the widget. Text questions to a spin box are
// passed on to the interface of the line edit inside it, so the offset rules are kept in
// TexFelZug. Qt keeps an interface once it is made, so a property set later counts only after
// TexZugNeu has dropped the old one.
const char* const EigZug = "yrnEigZug";
const char* const EigWer = "yrnWerLbl";

// Accessibility offsets are int while QString sizes are wider, so lengths are narrowed here.
int Laenge(const QString& t) { return static_cast<int>(t.size()); }

// A spin box: its number as value, its text through the field inside it
// (Qt 6.4's spin box interface answers the boundaries itself and hangs
// like its line edit's). The field is not a child of its own: it is the
// box.
class SpiZug : public QAccessibleWidget, public QAccessibleValueInterface, public QAccessibleTextInterface {
public:
    explicit SpiZug(QAbstractSpinBox* w) : QAccessibleWidget(w, QAccessible::SpinBox) {}

    QAbstractSpinBox* box() const { return static_cast<QAbstractSpinBox*>(widget()); }
    // Looked up anew on each call, so a line edit exchanged later is still found. The query
    // normally ends in Fabrik and yields a TexFelZug. The result is null without a field, and
    // callers must check it.
    QAccessibleTextInterface* feld() const
    {
        auto* f = box()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        QAccessibleInterface* a = f ? QAccessible::queryAccessibleInterface(f) : nullptr;
        return a ? a->textInterface() : nullptr;
    }

    // The result travels as void*, so each cast must pick the matching base subobject first; a
    // bare this would point at the wrong virtual table.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        switch (t) {
        case QAccessible::ValueInterface: return static_cast<QAccessibleValueInterface*>(this);
        case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
        default: return QAccessibleWidget::interface_cast(t);
        }
    }
    // These three answers must agree: no count, no child, no index, so navigation never steps from
    // the box into its field.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        // The box's text carries prefix and suffix, whereas currentValue gives the bare number.
        if (t == QAccessible::Value)
            return box()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !box()->isReadOnly() && box()->isEnabled();
        s.readOnly = !s.editable;
        s.selectableText = true;
        return s;
    }

    // QAccessibleValueInterface
    QVariant currentValue() const override { return box()->property("value"); }
    // Access by property name lets one class serve both integer and floating-point boxes, which
    // have no common typed setter. The check is needed because setting the property would also
    // change a read-only box.
    void setCurrentValue(const QVariant& v) override
    {
        if (box()->isEnabled() && !box()->isReadOnly())
            box()->setProperty("value", v);
    }
    QVariant maximumValue() const override { return box()->property("maximum"); }
    QVariant minimumValue() const override { return box()->property("minimum"); }
    QVariant minimumStepSize() const override { return box()->property("singleStep"); }

    // QAccessibleTextInterface, through the field
    void selection(int i, int* a, int* e) const override
    {
        *a = *e = 0;
        if (auto* f = feld())
            f->selection(i, a, e);
    }
    // Without a field the text answers fall back to neutral values: 0, an empty string or
    // rectangle, and -1 for an offset.
    int selectionCount() const override { return feld() ? feld()->selectionCount() : 0; }
    void addSelection(int a, int e) override
    {
        if (auto* f = feld())
            f->addSelection(a, e);
    }
    void removeSelection(int i) override
    {
        if (auto* f = feld())
            f->removeSelection(i);
    }
    void setSelection(int i, int a, int e) override
    {
        if (auto* f = feld())
            f->setSelection(i, a, e);
    }
    int cursorPosition() const override { return feld() ? feld()->cursorPosition() : 0; }
    void setCursorPosition(int p) override
    {
        if (auto* f = feld())
            f->setCursorPosition(p);
    }
    QString text(int a, int e) const override { return feld() ? feld()->text(a, e) : QString(); }
    int characterCount() const override { return feld() ? feld()->characterCount() : 0; }
    QRect characterRect(int p) const override { return feld() ? feld()->characterRect(p) : QRect(); }
    int offsetAtPoint(const QPoint& p) const override { return feld() ? feld()->offsetAtPoint(p) : -1; }
    void scrollToSubstring(int a, int e) override
    {
        if (auto* f = feld())
            f->scrollToSubstring(a, e);
    }
    QString attributes(int p, int* a, int* e) const override
    {
        *a = *e = 0;
        return feld() ? feld()->attributes(p, a, e) : QString();
    }
    // Both offsets are preset to -1, so the caller reads "no such text" and not stray memory when
    // there is no field.
    QString textBeforeOffset(int p, QAccessible::TextBoundaryType t, int* a, int* e) const override
    {
        *a = *e = -1;
        return feld() ? feld()->textBeforeOffset(p, t, a, e) : QString();
    }
    QString textAfterOffset(int p, QAccessible::TextBoundaryType t, int* a, int* e) const override
    {
        *a = *e = -1;
        return feld() ? feld()->textAfterOffset(p, t, a, e) : QString();
    }
    QString textAtOffset(int p, QAccessible::TextBoundaryType t, int* a, int* e) const override
    {
        *a = *e = -1;
        return feld() ? feld()->textAtOffset(p, t, a, e) : QString();
    }
};

// A display: its fixed name, and its caption as the value it shows.
class WerLblZug : public QAccessibleWidget {
public:
    explicit WerLblZug(QLabel* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        // The caption is read at each question, so nothing here goes stale. Trimming drops
        // padding: " 165" is spoken as "165". The name still comes from the base class.
        if (t == QAccessible::Description || t == QAccessible::Value)
            return static_cast<QLabel*>(widget())->text().trimmed();
        return QAccessibleWidget::text(t);
    }
};

// Qt asks with the most derived class name first and then with each base class, so a subclass of
// QLineEdit still arrives here as "QLineEdit" if nobody answered earlier. Null passes the question
// on.
QAccessibleInterface* Fabrik(const QString& klasse, QObject* o)
{
    if (!o)
        return nullptr;
    if (klasse == QLatin1String("QLabel") && o->property(EigWer).toBool())
        return new WerLblZug(static_cast<QLabel*>(o));
    // A marked widget is left to other factories. This must stand before the class checks, or the
    // field's own interface could be pre-empted here.
    if (o->property(EigZug).toBool())
        return nullptr;
    if (klasse == QLatin1String("QLineEdit"))
        return new TexFelZug(static_cast<QLineEdit*>(o));
    // Qt's own factory names the spin boxes by their class, ahead of the
    // base class.
    if (klasse == QLatin1String("QSpinBox") || klasse == QLatin1String("QDoubleSpinBox")
        || klasse == QLatin1String("QAbstractSpinBox"))
        return new SpiZug(static_cast<QAbstractSpinBox*>(o));
    return nullptr;
}

}  // namespace

TexFelZug::TexFelZug(QLineEdit* w) : QAccessibleWidget(w, QAccessible::EditableText) {}

QLineEdit* TexFelZug::feld() const { return static_cast<QLineEdit*>(widget()); }

void* TexFelZug::interface_cast(QAccessible::InterfaceType t)
{
    switch (t) {
    case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface: return static_cast<QAccessibleEditableTextInterface*>(this);
    default: return QAccessibleWidget::interface_cast(t);
    }
}

// Every echo mode but Normal is starred, including the one that shows nothing: "abc" gives "***".
// The length always equals that of the real text, so offsets hold for both.
QString TexFelZug::gezeigt() const
{
    if (feld()->echoMode() == QLineEdit::Normal)
        return feld()->text();
    return QString(feld()->text().size(), QLatin1Char('*'));
}

QString TexFelZug::text(QAccessible::Text t) const
{
    // The value must go through gezeigt, or a password would be read out in clear.
    if (t == QAccessible::Value)
        return gezeigt();
    return QAccessibleWidget::text(t);
}

void TexFelZug::setText(QAccessible::Text t, const QString& text)
{
    // QLineEdit::setText also works on a read-only field, so this condition is what keeps a screen
    // reader from changing one.
    if (t == QAccessible::Value && !feld()->isReadOnly() && feld()->isEnabled())
        feld()->setText(text);
    else
        QAccessibleWidget::setText(t, text);
}

QAccessible::State TexFelZug::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !feld()->isReadOnly() && feld()->isEnabled();
    s.readOnly = !s.editable;
    s.selectableText = true;
    // Same test as in gezeigt, so the field is reported as a password exactly when stars are read.
    s.passwordEdit = feld()->echoMode() != QLineEdit::Normal;
    return s;
}

// The end is exclusive: with "ell" selected in "hello" the answer is 1 and 4. A line edit has at
// most one selection, so an index other than 0 gives 0 and 0.
void TexFelZug::selection(int i, int* anfang, int* ende) const
{
    *anfang = *ende = 0;
    if (i == 0 && feld()->hasSelectedText()) {
        *anfang = feld()->selectionStart();
        *ende = *anfang + Laenge(feld()->selectedText());
    }
}

int TexFelZug::selectionCount() const { return feld()->hasSelectedText() ? 1 : 0; }
// The field holds a single selection, so adding one replaces the present one.
void TexFelZug::addSelection(int anfang, int ende) { setSelection(0, anfang, ende); }

void TexFelZug::removeSelection(int i)
{
    if (i == 0)
        feld()->deselect();
}

// Both ends are clamped separately and may be reversed: 4 to 1 becomes start 4 with length -3,
// which selects the same characters but leaves the cursor at 1.
void TexFelZug::setSelection(int i, int anfang, int ende)
{
    const int n = characterCount();
    anfang = qBound(0, anfang, n);
    ende = qBound(0, ende, n);
    if (i == 0)
        feld()->setSelection(anfang, ende - anfang);
}

int TexFelZug::cursorPosition() const { return feld()->cursorPosition(); }
// The upper limit is the length itself, the place after the last character.
void TexFelZug::setCursorPosition(int pos) { feld()->setCursorPosition(qBound(0, pos, characterCount())); }

QString TexFelZug::text(int anfang, int ende) const
{
    const QString t = gezeigt();
    anfang = qBound(0, anfang, Laenge(t));
    // A negative end means the end of the text: in "hello", 1 and -1 give "ello". An end before
    // the start is raised to it, so 3 and 1 give an empty string. The start must be clamped first
    // because it is the lower bound here.
    ende = qBound(anfang, ende < 0 ? Laenge(t) : ende, Laenge(t));
    return t.mid(anfang, ende - anfang);
}

int TexFelZug::characterCount() const { return Laenge(feld()->text()); }

QRect TexFelZug::characterRect(int pos) const
{
    // Where the character lies in an unscrolled line of the field's font.
    const QString t = gezeigt();
    // The place after the last character is a valid cursor position but has no character, so it
    // gets an empty rectangle.
    if (pos < 0 || pos >= t.size())
        return QRect();
    const QFontMetrics fm(feld()->font());
    const QRect innen = feld()->contentsRect().marginsRemoved(feld()->textMargins());
    // The left edge adds the width of all characters before pos; the line is centred vertically,
    // so a centre at 12 and a font height of 16 put the top at 4. Stars are measured where stars
    // are shown.
    const QRect r(innen.left() + 2 + fm.horizontalAdvance(t.left(pos)), innen.center().y() - fm.height() / 2,
                  fm.horizontalAdvance(t.at(pos)), fm.height());
    // Screen readers work in screen coordinates; offsetAtPoint converts the other way.
    return QRect(feld()->mapToGlobal(r.topLeft()), r.size());
}

int TexFelZug::offsetAtPoint(const QPoint& p) const { return feld()->cursorPositionAt(feld()->mapFromGlobal(p)); }
// The field scrolls to keep its cursor in view, so moving the cursor does the scrolling. It also
// drops a selection.
void TexFelZug::scrollToSubstring(int, int ende) { setCursorPosition(ende); }

// One run without attributes, spanning the whole text whatever the position.
QString TexFelZug::attributes(int, int* anfang, int* ende) const
{
    *anfang = 0;
    *ende = characterCount();
    return QString();
}

// Common path of the three offset questions, which differ only in lag. Boundaries are sought in
// the shown text, so a password "ab cd" is five stars and its blank does not betray two words.
QString TexFelZug::grenze(int pos, QAccessible::TextBoundaryType art, TexLag lag, int* anfang, int* ende) const
{
    // -2 is the cursor in Qt's bridge.
    if (pos == -2)
        pos = cursorPosition();
    const TexGreErg e = TexGre(gezeigt(), pos, art, lag);
    *anfang = e.anfang;
    *ende = e.ende;
    return e.text;
}

QString TexFelZug::textBeforeOffset(int pos, QAccessible::TextBoundaryType art, int* anfang, int* ende) const
{
    return grenze(pos, art, TexLag::Vor, anfang, ende);
}

QString TexFelZug::textAfterOffset(int pos, QAccessible::TextBoundaryType art, int* anfang, int* ende) const
{
    return grenze(pos, art, TexLag::Nach, anfang, ende);
}

QString TexFelZug::textAtOffset(int pos, QAccessible::TextBoundaryType art, int* anfang, int* ende) const
{
    return grenze(pos, art, TexLag::Bei, anfang, ende);
}

// Deleting is replacing with nothing and inserting is replacing an empty range, so the check for a
// writable field is needed only in replaceText.
void TexFelZug::deleteText(int anfang, int ende) { replaceText(anfang, ende, QString()); }
void TexFelZug::insertText(int pos, const QString& t) { replaceText(pos, pos, t); }

void TexFelZug::replaceText(int anfang, int ende, const QString& t)
{
    if (feld()->isReadOnly() || !feld()->isEnabled())
        return;
    // Works on the real text, not on gezeigt, which would write stars into a password. Replacing 1
    // to 3 of "hello" with "a" gives "halo". Setting the result moves the cursor to the end.
    QString neu = feld()->text();
    anfang = qBound(0, anfang, Laenge(neu));
    ende = qBound(anfang, ende, Laenge(neu));
    neu.replace(anfang, ende - anfang, t);
    feld()->setText(neu);
}

void TexZugEin()
{
    // The static's initializer runs on the first call only, so repeated calls don't register
    // Fabrik twice; the comma supplies a value, since installFactory returns none.
    static const bool einmal = (QAccessible::installFactory(Fabrik), true);
    Q_UNUSED(einmal);
}

void TexZugEig(QLineEdit* feld)
{
    // Only marks the field. An interface already made stays in use until TexZugNeu is called for
    // it.
    feld->setProperty(EigZug, true);
}

void TexLblWer(QLabel* lbl)
{
    // Factory and property must both be in place before the old interface is dropped, because the
    // next question is answered from them and its result is kept.
    TexZugEin();
    lbl->setProperty(EigWer, true);
    TexZugNeu(lbl);
}

void TexZugNeu(QObject* o)
{
    // An interface made before (by an event while the window was built)
    // goes; the next question makes the right one.
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(a));
}
