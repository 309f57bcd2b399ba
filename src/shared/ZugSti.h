// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every window of the program does for keyboard and screen-reader
// users, in one place:
// - ZugSti draws a 2-px focus frame on fields, buttons, check boxes, combo
//   boxes, lists and scroll bars, over whatever the platform style draws;
// - Return or Enter on a focused push button presses it, in every window;
// - the program's own top-level windows are frames named by their caption,
//   and decorative shapes (marked with ZugZieSet) are left out of the tree.
#include <QProxyStyle>

class QApplication;
class QWidget;

class ZugSti : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                       const QWidget* w = nullptr) const override;
    void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p,
                     const QWidget* w = nullptr) const override;
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w = nullptr) const override;
};

// Width of the focus frame, in pixels.
inline constexpr int ZugRahBre = 2;

// Installs the style, the Return key for buttons and the accessibility of
// the windows in the application. Called once, before any window is shown.
void ZugEin(QApplication& app);

// The parts without the style, for tests on their own style: the Return
// key filter and the accessibility factory.
void ZugTasEin(QApplication& app);
void ZugFabEin();

// Marks a widget as decoration: no screen reader sees it.
void ZugZieSet(QWidget* w);
bool ZugZie(const QWidget* w);
