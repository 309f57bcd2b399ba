// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the module simulator goes beside the channel window: a pure
// function of the two windows' outer rectangles and the screen's free area,
// so that a table of screens can check it.
#include <QPoint>
#include <QRect>
#include <QSize>

struct SimLag {
    QPoint kan;           // top-left corner of the channel window's frame (where it was)
    QPoint sim;           // top-left corner of the simulator's frame
    bool darunter = false;  // the simulator stays beneath the channel window
};

inline constexpr int SimAbs = 8;  // pixels between the two windows

// kan: the channel window's frame where it was centred; sim: the simulator's
// frame size; bild: the screen's available area. In this order:
// 1. beside the channel window where it is (right, left, below, above),
//    wholly on the screen and clear of it;
// 2. else the place at a screen edge or corner where the simulator covers
//    least of the channel window, and beneath it in the stacking order
//    where it covers any, so that it hides no control and no display.
// The channel window is never moved: it stays centred. The simulator is
// never placed partly off the screen where it fits on it.
SimLag SimPla(const QRect& kan, const QSize& sim, const QRect& bild);
