// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two bit widgets of the module simulator: a slide switch for an input
// line and a round LED for an output latch. Blue is 1, white is 0, as on the
// channel window's indicators.
#include <QAbstractButton>
#include <QWidget>

// Input switch: a checkable button drawn as a small slide switch.
class SimSch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SimSch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ev) override;
};

// Output LED.
class SimLed : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool an READ an WRITE setAn)
public:
    explicit SimLed(QWidget* parent = nullptr);
    bool an() const { return an_; }
    void setAn(bool an);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ev) override;

private:
    bool an_ = false;
};
