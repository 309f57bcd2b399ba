// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/ZeiScr.h"

#include "channels/KanZug.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

ZeiScr::ZeiScr(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    WerZei(false);
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { WerZei(true); });
}

void ZeiScr::keyPressEvent(QKeyEvent* ev)
{
    SliderAction a = SliderNoAction;
    switch (ev->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: a = SliderSingleStepSub; break;
    case Qt::Key_Right:
    case Qt::Key_Up: a = SliderSingleStepAdd; break;
    case Qt::Key_PageDown: a = SliderPageStepSub; break;
    case Qt::Key_PageUp: a = SliderPageStepAdd; break;
    case Qt::Key_Home: a = SliderToMinimum; break;
    case Qt::Key_End: a = SliderToMaximum; break;
    default: break;
    }
    if (a == SliderNoAction || (ev->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QScrollBar::keyPressEvent(ev);
        return;
    }
    triggerAction(a);
    WerZei(true);
    ev->accept();
}

void ZeiScr::sliderChange(SliderChange change)
{
    QScrollBar::sliderChange(change);
    if (change == SliderValueChange)
        WerZei(isSliderDown() || underMouse());
}

void ZeiScr::WerZei(bool zeigen)
{
    const QString t = KanZugMs(value());
    if (toolTip() != t) {
        setToolTip(t);
        setAccessibleDescription(t);
    }
    if (!zeigen || !isVisible())
        return;
    // Above the handle, where the eye is when keys or the mouse move it.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect griff = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    QToolTip::showText(mapToGlobal(griff.center()), t, this);
}
