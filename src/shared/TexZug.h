// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The accessible interface of every single-line text field of the program:
// its text as value and as text interface, editable where the field is,
// with the boundaries of TexGre (Qt 6.4's line edit interface hangs when a
// screen reader asks for the word at the end of the text).
#include "shared/TexGre.h"

#include <QAccessibleWidget>

class QLabel;
class QLineEdit;

class TexFelZug : public QAccessibleWidget,
                  public QAccessibleTextInterface,
                  public QAccessibleEditableTextInterface {
public:
    explicit TexFelZug(QLineEdit* w);

    QLineEdit* feld() const;

    void* interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int i, int* anfang, int* ende) const override;
    int selectionCount() const override;
    void addSelection(int anfang, int ende) override;
    void removeSelection(int i) override;
    void setSelection(int i, int anfang, int ende) override;
    int cursorPosition() const override;
    void setCursorPosition(int pos) override;
    QString text(int anfang, int ende) const override;
    int characterCount() const override;
    QRect characterRect(int pos) const override;
    int offsetAtPoint(const QPoint& p) const override;
    void scrollToSubstring(int anfang, int ende) override;
    QString attributes(int pos, int* anfang, int* ende) const override;
    QString textBeforeOffset(int pos, QAccessible::TextBoundaryType art, int* anfang, int* ende) const override;
    QString textAfterOffset(int pos, QAccessible::TextBoundaryType art, int* anfang, int* ende) const override;
    QString textAtOffset(int pos, QAccessible::TextBoundaryType art, int* anfang, int* ende) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int anfang, int ende) override;
    void insertText(int pos, const QString& t) override;
    void replaceText(int anfang, int ende, const QString& t) override;

private:
    // What the screen reader reads: the text, or one star per character of
    // a password.
    QString gezeigt() const;
    QString grenze(int pos, QAccessible::TextBoundaryType art, TexLag lag, int* anfang, int* ende) const;
};

// Installs the interface for every QLineEdit, and one for every spin box
// that answers through its field, where none other of its own is set.
void TexZugEin();
// Leaves this field to an interface of its own (installed by its caller).
void TexZugEig(QLineEdit* feld);
// Makes the label a display: its caption is its description, read when
// asked; its changes are announced through ZugBes.
void TexLblWer(QLabel* lbl);
// Drops the interface made for o so far: the next one comes from the
// factories as they are now set.
void TexZugNeu(QObject* o);
