// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a window on the screen: once a window manager has put its frame
// around it, a window whose frame reaches past the screen's free area is
// made smaller, down to its minimum size, and moved inside. A window that
// fits stays where it was put.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The frame rectangle for a frame `rahmen` (outer rectangle), the frame's
// margins `rand` around the window, the window's minimum size `min` and
// the screen's free area `bild`: as large as it was where it fits, else
// as large as the area (never below min plus the margins), and inside the
// area (at its top-left corner where even the minimum does not fit).
QRect FenPasRec(const QRect& rahmen, const QMargins& rand, const QSize& min, const QRect& bild);

// Applies it to a shown window once it is framed (at once where it is).
void FenPas(QWidget* w);
