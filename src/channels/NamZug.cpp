// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/NamZug.h"

#include "modell/KanMod.h"
#include "shared/Farben.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>

namespace {

const char* const EigMod = "yrnNamMod";
const char* const EigKan = "yrnNamKan";
const char* const EigBit = "yrnNamBit";

class NamFelZug : public QAccessibleWidget,
                  public QAccessibleTextInterface,
                  public QAccessibleEditableTextInterface {
public:
    explicit NamFelZug(QLineEdit* w) : QAccessibleWidget(w, QAccessible::EditableText) {}

    QLineEdit* feld() const { return static_cast<QLineEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        switch (t) {
        case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface: return static_cast<QAccessibleEditableTextInterface*>(this);
        default: return QAccessibleWidget::interface_cast(t);
        }
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return feld()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value && !feld()->isReadOnly())
            feld()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !feld()->isReadOnly();
        s.readOnly = feld()->isReadOnly();
        s.selectableText = true;
        s.checked = bitAn();
        return s;
    }

    // The bit is on (a mark counts, as in the byte value): the field is
    // "checked" while it is.
    bool bitAn() const
    {
        const auto* mod = qobject_cast<KanMod*>(feld()->property(EigMod).value<QObject*>());
        if (!mod)
            return false;
        const auto k = static_cast<Kanal>(feld()->property(EigKan).toInt());
        return mod->farbe(k, static_cast<int16_t>(feld()->property(EigBit).toInt())) != FarWei;
    }

    // QAccessibleTextInterface
    void selection(int i, int* anfang, int* ende) const override
    {
        *anfang = *ende = 0;
        if (i == 0 && feld()->hasSelectedText()) {
            *anfang = feld()->selectionStart();
            *ende = *anfang + static_cast<int>(feld()->selectedText().size());
        }
    }
    int selectionCount() const override { return feld()->hasSelectedText() ? 1 : 0; }
    void addSelection(int anfang, int ende) override { setSelection(0, anfang, ende); }
    void removeSelection(int i) override
    {
        if (i == 0)
            feld()->deselect();
    }
    void setSelection(int i, int anfang, int ende) override
    {
        if (i == 0)
            feld()->setSelection(anfang, ende - anfang);
    }
    int cursorPosition() const override { return feld()->cursorPosition(); }
    void setCursorPosition(int pos) override { feld()->setCursorPosition(pos); }
    QString text(int anfang, int ende) const override
    {
        const QString t = feld()->text();
        anfang = qBound(0, anfang, static_cast<int>(t.size()));
        ende = qBound(anfang, ende < 0 ? static_cast<int>(t.size()) : ende, static_cast<int>(t.size()));
        return t.mid(anfang, ende - anfang);
    }
    int characterCount() const override { return static_cast<int>(feld()->text().size()); }
    QRect characterRect(int pos) const override
    {
        // Where the character lies in an unscrolled line of the field's font.
        const QString t = feld()->text();
        if (pos < 0 || pos >= t.size())
            return QRect();
        const QFontMetrics fm(feld()->font());
        const QRect innen = feld()->contentsRect().marginsRemoved(feld()->textMargins());
        const QRect r(innen.left() + 2 + fm.horizontalAdvance(t.left(pos)), innen.center().y() - fm.height() / 2,
                      fm.horizontalAdvance(t.at(pos)), fm.height());
        return QRect(feld()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& p) const override { return feld()->cursorPositionAt(feld()->mapFromGlobal(p)); }
    void scrollToSubstring(int, int ende) override { feld()->setCursorPosition(ende); }
    QString attributes(int, int* anfang, int* ende) const override
    {
        *anfang = 0;
        *ende = characterCount();
        return QString();
    }

    // QAccessibleEditableTextInterface
    void deleteText(int anfang, int ende) override { replaceText(anfang, ende, QString()); }
    void insertText(int pos, const QString& t) override { replaceText(pos, pos, t); }
    void replaceText(int anfang, int ende, const QString& t) override
    {
        if (feld()->isReadOnly())
            return;
        QString neu = feld()->text();
        anfang = qBound(0, anfang, static_cast<int>(neu.size()));
        ende = qBound(anfang, ende, static_cast<int>(neu.size()));
        neu.replace(anfang, ende - anfang, t);
        feld()->setText(neu);
    }
};

QAccessibleInterface* Fabrik(const QString& klasse, QObject* o)
{
    if (klasse != QLatin1String("QLineEdit") || !o->property(EigMod).isValid())
        return nullptr;
    return new NamFelZug(static_cast<QLineEdit*>(o));
}

}  // namespace

void NamZugSet(QLineEdit* feld, KanMod* mod, int kanal, int bit)
{
    static const bool fabrik = (QAccessible::installFactory(Fabrik), true);
    Q_UNUSED(fabrik);
    feld->setProperty(EigMod, QVariant::fromValue<QObject*>(mod));
    feld->setProperty(EigKan, kanal);
    feld->setProperty(EigBit, bit);
}
