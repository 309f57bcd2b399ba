// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/ZugSti.h"

#include "shared/TexZug.h"
#include "shared/ZugPuf.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

namespace {

const char* const ZieEig = "yrnZier";

// The frame lies inside the control's rectangle, so no neighbour covers it.
void Rahmen(QPainter* p, const QRect& r, const QPalette& pal)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setBrush(Qt::NoBrush);
    QPen stift(pal.color(QPalette::Active, QPalette::Highlight), ZugRahBre);
    stift.setJoinStyle(Qt::MiterJoin);
    p->setPen(stift);
    // A pen of width 2 centred on the rectangle one pixel in covers the
    // two outermost pixel rows.
    p->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    p->restore();
}

bool Fokus(const QStyleOption* opt) { return opt && (opt->state & QStyle::State_HasFocus); }

// Return and Enter press the focused push button, as Space does.
class ZugTas : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType())
            return false;
        auto* tas = static_cast<QKeyEvent*>(ev);
        if ((tas->key() != Qt::Key_Return && tas->key() != Qt::Key_Enter)
            || (tas->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* w = static_cast<QWidget*>(obj);
        if (w != QApplication::focusWidget())
            return false;
        QAbstractButton* k = qobject_cast<QPushButton*>(w);
        if (!k)
            k = qobject_cast<QToolButton*>(w);
        if (!k || !k->isEnabled() || !k->isVisible())
            return false;
        if (!tas->isAutoRepeat())
            k->animateClick();
        return true;
    }
};

// A widget without its decoration among its children; a program window is
// besides a frame with its caption.
class OhnZie : public QAccessibleWidget {
public:
    OhnZie(QWidget* w, QAccessible::Role r) : QAccessibleWidget(w, r) {}

    QList<QWidget*> kinder() const
    {
        QList<QWidget*> l;
        for (QObject* o : widget()->children()) {
            auto* k = qobject_cast<QWidget*>(o);
            if (k && !k->isWindow() && !ZugZie(k))
                l.append(k);
        }
        return l;
    }
    int childCount() const override { return static_cast<int>(kinder().size()); }
    QAccessibleInterface* child(int i) const override
    {
        const QList<QWidget*> l = kinder();
        return i >= 0 && i < l.size() ? QAccessible::queryAccessibleInterface(l.at(i)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* kind) const override
    {
        if (!kind || !kind->object() || !kind->object()->isWidgetType())
            return -1;
        return static_cast<int>(kinder().indexOf(static_cast<QWidget*>(kind->object())));
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->isWindow() && widget()->accessibleName().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

// A combo box named by its label (Qt names it by its current entry on this
// platform); the entry is its value. Its one child is the list it opens.
class CboZug : public QAccessibleWidget {
public:
    explicit CboZug(QComboBox* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface* child(int i) const override
    {
        return i == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* kind) const override
    {
        return kind && box()->view() && kind->object() == box()->view() ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        // Without a name or a label, the entry is all there is to say.
        const QString tex = QAccessibleWidget::text(t);
        if (tex.isEmpty() && (t == QAccessible::Name || t == QAccessible::Description))
            return box()->currentText();
        return tex;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view() && box()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction())
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A check box or switch with its one action, toggling it as a click does
// (so its click handling runs); Qt's has "SetFocus" besides.
class CheZug : public QAccessibleWidget {
public:
    explicit CheZug(QAbstractButton* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
    QAbstractButton* knopf() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        QString tex = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && tex.isEmpty()) {
            tex = knopf()->text();
            tex.remove(QLatin1Char('&'));
        }
        return tex;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = knopf()->isChecked();
        if (auto* c = qobject_cast<QCheckBox*>(knopf()); c && c->checkState() == Qt::PartiallyChecked)
            s.checkStateMixed = true;
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    QString localizedActionName(const QString& name) const override
    {
        return name == toggleAction() ? QStringLiteral("Umschalten") : QString();
    }
    void doAction(const QString& name) override
    {
        if (name == toggleAction() && knopf()->isEnabled())
            knopf()->click();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name != toggleAction() || knopf()->shortcut().isEmpty())
            return {};
        return {knopf()->shortcut().toString(QKeySequence::NativeText)};
    }
};

// Asked for the most derived class first.
QAccessibleInterface* Fabrik(const QString& klasse, QObject* o)
{
    // Check boxes, and our own checkable buttons derived straight from the
    // abstract button (the simulator's switches), asked at that class.
    if (o && o->isWidgetType()
        && (klasse == QLatin1String("QCheckBox")
            || (klasse == QLatin1String("QAbstractButton") && static_cast<QAbstractButton*>(o)->isCheckable()
                && o->metaObject()->superClass() == &QAbstractButton::staticMetaObject)))
        return new CheZug(static_cast<QAbstractButton*>(o));
    if (!o || !o->isWidgetType() || klasse != QLatin1String(o->metaObject()->className()))
        return nullptr;
    auto* w = static_cast<QWidget*>(o);
    // Decoration is marked on a plain widget or frame, never on a window.
    if (ZugZie(w))
        return new QAccessibleWidget(w, QAccessible::Separator);
    // Qt's own classes keep Qt's interfaces, but a plain container leaves
    // out the decoration in it; dialogs and main windows have the right role.
    if (!w->isWindow() && (klasse == QLatin1String("QWidget") || klasse == QLatin1String("QFrame"))) {
        // A named frame groups what it holds.
        if (klasse == QLatin1String("QWidget"))
            return new OhnZie(w, QAccessible::Client);
        return new OhnZie(w, w->accessibleName().isEmpty() ? QAccessible::Border : QAccessible::Grouping);
    }
    if (klasse == QLatin1String("QComboBox"))
        return new CboZug(static_cast<QComboBox*>(w));

    if (klasse.startsWith(QLatin1Char('Q')) || !w->isWindow() || qobject_cast<QDialog*>(w)
        || qobject_cast<QMainWindow*>(w))
        return nullptr;
    return new OhnZie(w, QAccessible::Window);
}

}  // namespace

void ZugSti::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const
{
    if (pe == PE_FrameFocusRect) {
        // Check boxes, list entries and the like: the style's dotted or
        // one-pixel frame becomes a clear one.
        if (opt)
            Rahmen(p, opt->rect, opt->palette);
        return;
    }
    QProxyStyle::drawPrimitive(pe, opt, p, w);
    // The field inside a combo or spin box is framed with its box.
    const QWidget* box = w ? w->parentWidget() : nullptr;
    const bool innen = box && (box->inherits("QComboBox") || box->inherits("QAbstractSpinBox"));
    if (pe == PE_PanelLineEdit && Fokus(opt) && !innen)
        Rahmen(p, opt->rect, opt->palette);
}

void ZugSti::drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const
{
    QProxyStyle::drawControl(ce, opt, p, w);
    if ((ce == CE_PushButton || ce == CE_ShapedFrame) && Fokus(opt))
        Rahmen(p, opt->rect, opt->palette);
}

void ZugSti::drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                                const QWidget* w) const
{
    QProxyStyle::drawComplexControl(cc, opt, p, w);
    if ((cc == CC_ScrollBar || cc == CC_ComboBox || cc == CC_Slider || cc == CC_SpinBox) && Fokus(opt))
        Rahmen(p, opt->rect, opt->palette);
}

void ZugTasEin(QApplication& app)
{
    app.installEventFilter(new ZugTas(&app));
}

void ZugFabEin()
{
    static const bool einmal = (QAccessible::installFactory(Fabrik), true);
    Q_UNUSED(einmal);
    TexZugEin();
    ZugPufEin();
}

void ZugEin(QApplication& app)
{
    QApplication::setStyle(new ZugSti);
    ZugTasEin(app);
    ZugFabEin();
}

void ZugZieSet(QWidget* w)
{
    w->setProperty(ZieEig, true);
}

bool ZugZie(const QWidget* w)
{
    return w->property(ZieEig).toBool();
}
