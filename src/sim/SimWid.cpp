// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimWid.h"

#include "shared/Farben.h"

#include <QPainter>
#include <QPainterPath>

SimSch::SimSch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);  // Tab and Space work; a click does not pull the focus away
}

QSize SimSch::sizeHint() const
{
    return {30, 17};
}

void SimSch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bahn = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
    const qreal r = bahn.height() / 2;
    const bool an = isChecked();
    // Disabled (loopback): the value stays readable, only the frame fades.
    const QColor rand = isEnabled() ? Qt::black : QColor(128, 128, 128);
    QColor fuell = an ? PalFar(FarBla) : PalFar(FarWei);
    if (!isEnabled() && an)
        fuell = QColor(96, 96, 255);
    p.setPen(QPen(rand, 1));
    p.setBrush(fuell);
    p.drawRoundedRect(bahn, r, r);
    const qreal d = bahn.height() - 4;
    const qreal x = an ? bahn.right() - 2 - d : bahn.left() + 2;
    p.setBrush(isEnabled() ? QColor(224, 224, 224) : QColor(200, 200, 200));
    p.drawEllipse(QRectF(x, bahn.top() + 2, d, d));
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r + 1, r + 1);
    }
}

SimLed::SimLed(QWidget* parent) : QWidget(parent) {}

void SimLed::setAn(bool an)
{
    if (an == an_)
        return;
    an_ = an;
    update();
}

QSize SimLed::sizeHint() const
{
    return {17, 17};  // the rows line up with the switches
}

void SimLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal d = qMin(width(), height()) - 1.0;
    const QRectF kreis((width() - d) / 2, (height() - d) / 2, d, d);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(an_ ? PalFar(FarBla) : PalFar(FarWei));
    p.drawEllipse(kreis);
}
