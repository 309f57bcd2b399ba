// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FenZen.h"

#include "shared/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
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

namespace {

// Waits for the first expose of a window (its native window exists from
// the show on) and centres it again, once, with the frame it has then.
class RahWar : public QObject {
public:
    explicit RahWar(QWidget* w) : QObject(w), w_(w)
    {
        setObjectName(QStringLiteral("yrnRahWar"));
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj == w_ && ev->type() == QEvent::Show && w_->windowHandle()) {
            w_->removeEventFilter(this);
            w_->windowHandle()->installEventFilter(this);
        } else if (w_ && obj == w_->windowHandle() && ev->type() == QEvent::Expose && w_->windowHandle()->isExposed()) {
            obj->removeEventFilter(this);
            // After the expose is handled, so the frame is in the geometry.
            QTimer::singleShot(0, this, [this] {
                if (w_ && w_->frameGeometry() != w_->geometry())
                    FenZen(w_, BilMasVon(FenBil(w_)));
                deleteLater();
            });
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    QPointer<QWidget> w_;
};

}  // namespace

void FenZen(QWidget* w)
{
    if (!w)
        return;
    FenZen(w, BilMasVon(FenBil(w)));
}

void FenZenLad(QWidget* w)
{
    if (!w)
        return;
    FenZen(w, BilMasVon(FenBil(w)));
    if (!w->isVisible() && !w->findChild<QObject*>(QStringLiteral("yrnRahWar"), Qt::FindDirectChildrenOnly))
        new RahWar(w);
}

void FenZenRah(QWidget* w)
{
    if (!w)
        return;
    delete w->findChild<QObject*>(QStringLiteral("yrnRahWar"), Qt::FindDirectChildrenOnly);
    FenZen(w, BilMasVon(FenBil(w)));
}
