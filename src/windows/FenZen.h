// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FenZen: puts a window in the middle of the screen. The arithmetic is kept
// as a pure function; the apply functions feed it the logical screen size
// at 15 twips per logical pixel, so the window lands in the middle on every
// display (Qt scales logical pixels on high-DPI screens).
#include <cstdint>

class QScreen;
class QWidget;

// Screen metrics as the centring sees them.
struct BilMas {
    double breTwi = 0;      // screen width in twips
    double hohTwi = 0;      // screen height in twips
    double twiProPixX = 15; // twips per pixel, horizontal
    double twiProPixY = 15; // twips per pixel, vertical
};

struct FenLag {
    double Left = 0;  // twips, fractions allowed
    double Top = 0;
};

// The screen size in pixels is rounded to the nearest 16-bit integer (half
// to even), then Left = (w / 2) * 15 - width / 2 and Top likewise. The
// factor 15 is fixed. A window larger than the screen gets negative values.
FenLag FenZenLag(const BilMas& bild, double breiteTwi, double hoeheTwi);

// The logical size of the screen at 15 twips per logical pixel. The whole
// screen (geometry), not the area left free by panels: the window is
// centred on the screen itself, and the small windows of the program are
// never large enough to reach under a panel.
BilMas BilMasVon(const QScreen* bild);

// Moves the window's outer frame to the centre of its own screen.
void FenZen(QWidget* w);
// The same at load, for a window not shown yet, which has no frame yet: it
// is centred again once a window manager has put its frame around it, so it
// lands centred with the frame.
void FenZenLad(QWidget* w);
// Centres a shown window now, with the frame it has, and ends the waiting
// for the frame: whoever places the window next has the last word.
void FenZenRah(QWidget* w);
// The same with handed-in metrics; the result is relative to the origin of
// the window's screen.
void FenZen(QWidget* w, const BilMas& bild);
