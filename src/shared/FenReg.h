// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registry of the program's own windows, and their one owner. Every
// window other than a message box opens through it or is handed to it:
// non-modal, at most once, brought to the front when it is already open,
// unloaded (deleted) when it closes, and kept on the screen (FenPas).
// It also tells which program window was active before the current one,
// so that the channel window can tell a return from another program window
// from a switch between applications.
#include "shared/FenPas.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

class FenReg : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The open window of that name, or nullptr.
    QWidget* offen(const QString& name) const { return fenster_.value(name); }

    // Opens the window named by its objectName, creating it with mach() only
    // when it is not open yet.
    template <class Mach>
    QWidget* oeffnen(const QString& name, Mach&& mach)
    {
        if (QWidget* w = offen(name)) {
            w->show();
            w->raise();
            w->activateWindow();
            return w;
        }
        QWidget* w = mach();
        w->setObjectName(name);
        uebernehmen(w);
        anmelden(w);
        connect(w, &QObject::destroyed, this, [this, w] { emit geschlossen(w); });
        w->show();
        w->raise();
        w->activateWindow();
        FenPas(w);
        return w;
    }

    // Takes a window that is not opened through oeffnen (the channel window,
    // the start screen, the simulator): unloaded when it closes.
    void uebernehmen(QWidget* w);
    // Watches the activation of a window that is not opened through oeffnen.
    void anmelden(QWidget* w);

signals:
    // A program window became the active one; vorher is the program window
    // that was active before it (nullptr at the first activation).
    void aktiviert(QWidget* neu, QWidget* vorher);
    // A window opened through oeffnen was unloaded (the pointer is dangling).
    void geschlossen(QWidget* fenster);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QHash<QString, QPointer<QWidget>> fenster_;
    QPointer<QWidget> letzAkt_;
};
