// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/KanWid.h"

#include "shared/Farben.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

KreAnz::KreAnz(QWidget* parent) : QWidget(parent), farbe_(FarWei)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void KreAnz::setFarbe(int16_t farbe)
{
    if (farbe == farbe_)
        return;
    farbe_ = farbe;
    update();
}

void KreAnz::setGrund(const QColor& grund)
{
    grund_ = grund;
    setAttribute(Qt::WA_OpaquePaintEvent, grund.isValid() && grund.alpha() == 255);
    update();
}

void KreAnz::paintEvent(QPaintEvent*)
{
    // The circle fills the narrower side of the box and sits in its middle.
    const int d = std::min(width(), height());
    const QRect kreis((width() - d) / 2, (height() - d) / 2, d - 1, d - 1);
    QPainter p(this);
    if (grund_.isValid())
        p.fillRect(rect(), grund_);
    p.setPen(Qt::black);
    p.setBrush(PalFar(farbe_));
    p.drawEllipse(kreis);
}

KliFla::KliFla(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void KliFla::mousePressEvent(QMouseEvent* ev)
{
    gedrueckt_ = ev->button() == Qt::LeftButton;
}

void KliFla::mouseReleaseEvent(QMouseEvent* ev)
{
    // A click is a press and a release of the left button inside the area.
    const bool klick = gedrueckt_ && ev->button() == Qt::LeftButton && rect().contains(ev->position().toPoint());
    gedrueckt_ = false;
    if (klick)
        emit geklickt();
}

Rechteck::Rechteck(const QColor& fuellung, int rand, QWidget* parent)
    : QWidget(parent), fuellung_(fuellung), rand_(rand)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Rechteck::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.fillRect(rect().adjusted(rand_, rand_, -rand_, -rand_), fuellung_);
}
