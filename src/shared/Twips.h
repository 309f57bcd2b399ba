// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Layout measures are written in twips; 15 twips are one logical pixel.
#include <QRect>
#include <QtMath>

inline constexpr double TwiProPix = 15.0;

inline int Pix(double twips) { return qRound(twips / TwiProPix); }
inline QRect TwiRechteck(double l, double t, double b, double h) { return QRect(Pix(l), Pix(t), Pix(b), Pix(h)); }
