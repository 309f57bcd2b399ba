// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/FenPas.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QRect FenPasRec(const QRect& rahmen, const QMargins& rand, const QSize& min, const QRect& bild)
{
    const QSize kleinst = min.grownBy(rand);
    const int b = std::max(std::min(rahmen.width(), bild.width()), kleinst.width());
    const int h = std::max(std::min(rahmen.height(), bild.height()), kleinst.height());
    const int x = std::clamp(rahmen.left(), bild.left(), std::max(bild.left(), bild.left() + bild.width() - b));
    const int y = std::clamp(rahmen.top(), bild.top(), std::max(bild.top(), bild.top() + bild.height() - h));
    return {x, y, b, h};
}

namespace {

void Anwenden(QWidget* w)
{
    if (!w || !w->isVisible() || !w->screen())
        return;
    const QRect innen = w->geometry();
    const QRect aussen = w->frameGeometry();
    const QMargins rand(innen.left() - aussen.left(), innen.top() - aussen.top(), aussen.right() - innen.right(),
                        aussen.bottom() - innen.bottom());
    const QRect neu = FenPasRec(aussen, rand, w->minimumSize(), w->screen()->availableGeometry());
    if (neu == aussen)
        return;
    if (neu.size() != aussen.size())
        w->resize(neu.size().shrunkBy(rand));
    w->move(neu.topLeft());
}

// Waits for the first expose, when the frame is known.
class PasWar : public QObject {
public:
    explicit PasWar(QWidget* w) : QObject(w), w_(w) {}

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Expose && w_ && w_->windowHandle() == obj && w_->windowHandle()->isExposed()) {
            obj->removeEventFilter(this);
            // After the expose and whatever places the window then.
            QTimer::singleShot(0, w_, [w = w_] { Anwenden(w); });
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> w_;
};

}  // namespace

void FenPas(QWidget* w)
{
    if (!w)
        return;
    QWindow* fen = w->windowHandle();
    if (fen && !fen->isExposed()) {
        fen->installEventFilter(new PasWar(w));
        return;
    }
    Anwenden(w);
}
