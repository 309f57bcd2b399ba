// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FenZen.h"

#include "shared/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Conversion to a 16-bit integer: nearest, ties to even; clamped where the
// value would not fit.
double NaeGanZah(double x)
{
    const double r = std::nearbyint(x);
    return std::clamp(r, -32768.0, 32767.0);
}

}  // namespace

FenLag FenZenLag(const BilMas& bild, double breiteTwi, double hoeheTwi)
{
    const double w = NaeGanZah(bild.breTwi / bild.twiProPixX);
    const double h = NaeGanZah(bild.hohTwi / bild.twiProPixY);
    FenLag lag;
    lag.Left = (w / 2) * 15 - breiteTwi / 2;
    lag.Top = (h / 2) * 15 - hoeheTwi / 2;
    return lag;
}

BilMas BilMasVon(const QScreen* bild)
{
    BilMas m;
    if (!bild)
        return m;
    const QSize g = bild->geometry().size();
    m.breTwi = g.width() * TwiProPix;
    m.hohTwi = g.height() * TwiProPix;
    m.twiProPixX = TwiProPix;
    m.twiProPixY = TwiProPix;
    return m;
}

static QScreen* FenBil(QWidget* w)
{
    QScreen* s = w->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

void FenZen(QWidget* w, const BilMas& bild)
{
    if (!w)
        return;
    const QRect rahmen = w->frameGeometry();
    const FenLag lag = FenZenLag(bild, rahmen.width() * TwiProPix, rahmen.height() * TwiProPix);
    QScreen* s = FenBil(w);
    const QPoint ursprung = s ? s->geometry().topLeft() : QPoint();
    // Twips to whole pixels, rounded down.
    w->move(ursprung.x() + static_cast<int>(std::floor(lag.Left / TwiProPix)),
            ursprung.y() + static_cast<int>(std::floor(lag.Top / TwiProPix)));
}

void FenZen(QWidget* w)
{
    if (!w)
        return;
    FenZen(w, BilMasVon(FenBil(w)));
}
