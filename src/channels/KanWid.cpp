// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/KanWid.h"

#include "shared/Farben.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

AnzFel::AnzFel(const std::array<Platz, Anzahl>& plaetze, QWidget* parent) : QWidget(parent), platz_(plaetze)
{
    farbe_.fill(FarWei);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QRect huelle;
    for (const Platz& p : platz_)
        huelle |= p.box;
    setGeometry(huelle);
    QRegion maske;
    for (Platz& p : platz_) {
        p.box.translate(-huelle.topLeft());
        p.kli.translate(-huelle.topLeft());
        maske += p.box;
    }
    setMask(maske);
}

void AnzFel::setFarbe(int i, int16_t farbe)
{
    int16_t& f = farbe_.at(static_cast<size_t>(i));
    if (farbe == f)
        return;
    f = farbe;
    update(platz_[static_cast<size_t>(i)].box);
}

QRect AnzFel::box(int i) const { return platz_.at(static_cast<size_t>(i)).box.translated(pos()); }
QRect AnzFel::kliFla(int i) const { return platz_.at(static_cast<size_t>(i)).kli.translated(pos()); }

int AnzFel::index(const QString& name) const
{
    for (int i = 0; i < Anzahl; ++i)
        if (platz_[static_cast<size_t>(i)].name == name || platz_[static_cast<size_t>(i)].kliName == name)
            return i;
    return -1;
}

// The image of an indicator box in its colour, drawn once per ground,
// colour and scale: a repaint is then a copy, with no shapes to fill.
const QPixmap& AnzFel::bild(int i)
{
    const Platz& p = platz_[static_cast<size_t>(i)];
    const qreal dpr = devicePixelRatioF();
    if (!qFuzzyCompare(dpr, bilderDpr_)) {
        bilder_.clear();
        bilderDpr_ = dpr;
    }
    const int16_t farbe = farbe_[static_cast<size_t>(i)];
    const Bild schluessel{p.grund.rgba(), p.box.width(), p.box.height(), farbe};
    auto it = bilder_.find(schluessel);
    if (it != bilder_.end())
        return it->second;
    QPixmap pix(p.box.size() * dpr);
    pix.setDevicePixelRatio(dpr);
    {
        // The circle fills the narrower side of the box and sits in its middle.
        const int b = p.box.width(), h = p.box.height();
        const int d = std::min(b, h);
        const QRect kreis((b - d) / 2, (h - d) / 2, d - 1, d - 1);
        QPainter mal(&pix);
        mal.fillRect(QRect(0, 0, b, h), p.grund);
        mal.setPen(Qt::black);
        mal.setBrush(PalFar(farbe));
        mal.drawEllipse(kreis);
    }
    return bilder_.emplace(schluessel, pix).first->second;
}

void AnzFel::paintEvent(QPaintEvent* ev)
{
    QPainter p(this);
    const QRect r = ev->rect();
    for (int i = 0; i < Anzahl; ++i) {
        const QRect& box = platz_[static_cast<size_t>(i)].box;
        if (box.intersects(r))
            p.drawPixmap(box.topLeft(), bild(i));
    }
}

int AnzFel::kliBei(QPoint p) const
{
    for (int i = 0; i < Anzahl; ++i)
        if (platz_[static_cast<size_t>(i)].kli.contains(p))
            return i;
    return -1;
}

void AnzFel::mousePressEvent(QMouseEvent* ev)
{
    gedrueckt_ = ev->button() == Qt::LeftButton ? kliBei(ev->position().toPoint()) : -1;
    // Beside the click areas the press belongs to what lies under the field.
    if (gedrueckt_ < 0)
        ev->ignore();
}

void AnzFel::mouseReleaseEvent(QMouseEvent* ev)
{
    // A click is a press and a release of the left button inside one area.
    const int i = gedrueckt_;
    gedrueckt_ = -1;
    if (i >= 0 && ev->button() == Qt::LeftButton && kliBei(ev->position().toPoint()) == i)
        emit geklickt(i);
    else
        ev->ignore();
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
