// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small builders shared by the windows: colours, frame
// lines, labels and buttons placed in twips.
#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>

class QBoxLayout;
class QFont;
class QFrame;
class QLabel;
class QPushButton;
class QShortcut;
class QWidget;

// Sets a colour role in every colour group, so a disabled or inactive
// control keeps its colours.
void FenFar(QWidget* w, QPalette::ColorRole rolle, const QColor& farbe);
// An opaque background in a colour.
void FenHin(QWidget* w, const QColor& farbe);

// A straight line between two points in twips, of the given width in
// pixels, drawn as a filled strip centred on the line.
QFrame* FenLin(QWidget* eltern, const QString& name, double x1, double y1, double x2, double y2, int breite,
               const QColor& farbe);

// A plain-text label at a position in twips (left, top, width, height);
// with a width of 0 it takes the size of its text. Without a vertical
// alignment the text sits at the top.
QLabel* FenBes(QWidget* eltern, const QString& name, const QString& text, double l, double t, double b, double h,
               const QFont& schrift, Qt::Alignment ausrichtung);

QPushButton* FenKno(QWidget* eltern, const QString& name, const QString& text, double l, double t, double b,
                    double h, const QFont& schrift);

// A button at the end of a layout; Return on it presses it, but it is not
// the window's default button.
QPushButton* FenKnoLay(QWidget* eltern, QBoxLayout* reihe, const QString& text, const QString& name);

// Esc closes the window as its "Schließen" does.
QShortcut* FenEsc(QWidget* fenster, const std::function<void()>& schliessen);
