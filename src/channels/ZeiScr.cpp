// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/ZeiScr.h"

#include "channels/KanZug.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>
#include <utility>

ZeiScr::ZeiScr(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    WerZei(false);
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { WerZei(true); });
}

void ZeiScr::keyPressEvent(QKeyEvent* ev)
{
    const Qt::KeyboardModifiers mod = ev->modifiers() & ~Qt::KeypadModifier;
    // Digits typed on the bar, then Return: that many ms.
    if (mod == Qt::NoModifier && ev->key() >= Qt::Key_0 && ev->key() <= Qt::Key_9) {
        if (ziffern_.size() < 4)
            ziffern_ += QChar(u'0' + (ev->key() - Qt::Key_0));
        setToolTip(ziffern_ + QStringLiteral(" ms?"));
        QToolTip::showText(mapToGlobal(rect().center()), toolTip(), this);
        ev->accept();
        return;
    }
    if (!ziffern_.isEmpty()) {
        const QString z = std::exchange(ziffern_, {});
        if (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) {
            setValue(std::clamp(z.toInt(), minimum(), maximum()));
            WerZei(true);
            ev->accept();
            return;
        }
        WerZei(false);
        if (ev->key() == Qt::Key_Escape || ev->key() == Qt::Key_Backspace) {
            ev->accept();
            return;
        }
    }
    // Shift with an arrow: one millisecond.
    if (mod == Qt::ShiftModifier) {
        int schritt = 0;
        if (ev->key() == Qt::Key_Left || ev->key() == Qt::Key_Down)
            schritt = -1;
        else if (ev->key() == Qt::Key_Right || ev->key() == Qt::Key_Up)
            schritt = 1;
        if (schritt) {
            setValue(value() + schritt);
            WerZei(true);
            ev->accept();
            return;
        }
    }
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
    if (a == SliderNoAction || mod != Qt::NoModifier) {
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

void ZeiScr::setZugNam(const QString& nam, QLabel* lbl)
{
    zugNam_ = nam;
    zugLbl_ = lbl;
    WerZei(false);
}

void ZeiScr::WerZei(bool zeigen)
{
    const QString t = KanZugMs(value());
    if (toolTip() != t) {
        setToolTip(t);
        setAccessibleDescription(t);
    }
    if (!zugNam_.isEmpty()) {
        setAccessibleName(zugNam_ + QLatin1Char(' ') + t);
        if (zugLbl_)
            zugLbl_->setAccessibleName(accessibleName());
    }
    if (!zeigen || !isVisible())
        return;
    // Above the handle, where the eye is when keys or the mouse move it.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect griff = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    QToolTip::showText(mapToGlobal(griff.center()), t, this);
}
