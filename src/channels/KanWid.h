// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small drawn controls of the channel window: the circular bit
// indicator, the transparent click area over it and the framed rectangles.
#include <QColor>
#include <QWidget>
#include <cstdint>

// Circular bit indicator: a circle in its box, black border, filled with a
// palette colour. It takes no mouse input; the click area above it does.
class KreAnz : public QWidget {
    Q_OBJECT
public:
    explicit KreAnz(QWidget* parent = nullptr);

    int16_t farbe() const { return farbe_; }
    // Setting the colour it already has does nothing, not even a repaint.
    void setFarbe(int16_t farbe);
    // The colour of what lies under the box. With it the indicator paints
    // its whole box, so a change of colour repaints the indicator alone and
    // not the group frame below it.
    void setGrund(const QColor& grund);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int16_t farbe_;
    QColor grund_;
};

// Transparent, borderless area that receives the clicks meant for the
// indicator below it.
class KliFla : public QWidget {
    Q_OBJECT
public:
    explicit KliFla(QWidget* parent = nullptr);

signals:
    void geklickt();

protected:
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;

private:
    bool gedrueckt_ = false;
};

// Filled rectangle with a black border of a given width in pixels.
class Rechteck : public QWidget {
    Q_OBJECT
public:
    Rechteck(const QColor& fuellung, int rand, QWidget* parent = nullptr);

    QColor fuellung() const { return fuellung_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fuellung_;
    int rand_;
};

