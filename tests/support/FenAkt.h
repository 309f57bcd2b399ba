// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes a window the active one at once. The offscreen tests rely on the
// activation taking effect before the next line; QWidget::activateWindow,
// which Qt 6.5 names as the replacement, only asks the platform for it.
#include <QApplication>
#include <QWidget>

inline void FenAkt(QWidget* w)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(w);
    QT_WARNING_POP
}
