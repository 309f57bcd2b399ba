// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/FenReg.h"

#include <QEvent>

void FenReg::uebernehmen(QWidget* w)
{
    w->setAttribute(Qt::WA_DeleteOnClose);
}

void FenReg::anmelden(QWidget* w)
{
    if (!w->objectName().isEmpty())
        fenster_.insert(w->objectName(), w);
    w->installEventFilter(this);
}

bool FenReg::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::WindowActivate) {
        auto* w = static_cast<QWidget*>(obj);
        QWidget* vorher = letzAkt_;
        letzAkt_ = w;
        emit aktiviert(w, vorher);
    }
    return QObject::eventFilter(obj, ev);
}
