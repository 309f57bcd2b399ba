// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small drawn controls of the channel window: the field of bit
// indicators and the framed rectangles.
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <tuple>

// The 32 bit indicators of the channel window as one widget. Each is a
// circle in its box, black border, filled with a palette colour, on the
// colour of its group; a click into the square round the circle's middle
// switches it. The widget covers only the boxes (a mask), paints them
// opaquely from cached images and repaints only the boxes whose colour
// changed, so nothing below or beside it is drawn again.
class AnzFel : public QWidget {
    Q_OBJECT
public:
    static constexpr int Anzahl = 32;
    // Where one indicator lies, in the parent's coordinates, and its names
    // ("shaKanA0_3" for the indicator, "lblKanA0_3" for its click area).
    struct Platz {
        QRect box;
        QRect kli;
        QColor grund;
        QString name;
        QString kliName;
    };

    AnzFel(const std::array<Platz, Anzahl>& plaetze, QWidget* parent = nullptr);

    int16_t farbe(int i) const { return farbe_.at(static_cast<size_t>(i)); }
    // Setting the colour it already has does nothing, not even a repaint.
    void setFarbe(int i, int16_t farbe);
    // In the parent's coordinates, as the layout places them.
    QRect box(int i) const;
    QRect kliFla(int i) const;
    const QString& name(int i) const { return platz_.at(static_cast<size_t>(i)).name; }
    const QString& kliName(int i) const { return platz_.at(static_cast<size_t>(i)).kliName; }
    // The indicator of this name (or of its click area's name), else -1.
    int index(const QString& name) const;

signals:
    void geklickt(int i);

protected:
    void paintEvent(QPaintEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;

private:
    int kliBei(QPoint p) const;
    const QPixmap& bild(int i);

    std::array<Platz, Anzahl> platz_;  // in own coordinates
    std::array<int16_t, Anzahl> farbe_{};
    using Bild = std::tuple<QRgb, int, int, int16_t>;  // ground, width, height, colour
    std::map<Bild, QPixmap> bilder_;                   // drawn at this scale
    qreal bilderDpr_ = 0;
    int gedrueckt_ = -1;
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

