// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program drawn as a step chain: steps as boxes (the initial step
// doubled) with their actions beside them, each way out as a bar with its
// condition, alternative branches on a single line, simultaneous ones
// between double lines, and other targets as arrows with the step number.
// While the program runs, the active steps are filled and each way out of
// an active step is green while its condition holds, red while not.
// Clicking a step reports it. The same painting makes the SVG file and
// the printed page.
#include "programm/AblPro.h"

#include <QWidget>

#include <vector>

class AblLau;
class QPainter;

class AblPla : public QWidget {
    Q_OBJECT
public:
    AblPla(const AblLau& lau, QWidget* parent = nullptr);

    void programmSet(const AblPro& p);  // lays the chart out anew
    QSize sizeHint() const override { return gro_; }
    // Paints the whole chart (at its own size) on any device.
    void malen(QPainter& m) const;
    bool svgSchreiben(const QString& pfad, QString* fehler) const;
    bool pdfSchreiben(const QString& pfad, QString* fehler) const;
    // Where step idx sits (for tests and the keyboard).
    QRect kasten(int idx) const;

signals:
    void schrittGewaehlt(int idx);

protected:
    void paintEvent(QPaintEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;

private:
    // A way out as drawn: its condition, its targets (0-based), joined steps.
    struct Weg {
        QString bed;
        std::vector<int> ziele;
        std::vector<int> mit;
        bool parallel = false;
        QString pfeil;  // a target label where no line leads ("→ 4", "Ende")
    };
    void auslegen();

    const AblLau& lau_;
    AblPro pro_;
    std::vector<std::vector<Weg>> wege_;
    std::vector<QString> aktionen_;
    std::vector<int> spa_, zei_;  // column and row of each step
    QSize gro_{200, 100};
};
