// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SimPla.h"

#include <algorithm>

namespace {

// x and y moved the least to bring a rectangle of size gro onto bild.
QPoint AufBil(QPoint p, const QSize& gro, const QRect& bild)
{
    p.setX(std::clamp(p.x(), bild.left(), std::max(bild.left(), bild.left() + bild.width() - gro.width())));
    p.setY(std::clamp(p.y(), bild.top(), std::max(bild.top(), bild.top() + bild.height() - gro.height())));
    return p;
}

qint64 Flae(const QRect& a, const QRect& b)
{
    const QRect u = a.intersected(b);
    return u.isEmpty() ? 0 : qint64(u.width()) * u.height();
}

}  // namespace

SimLag SimPla(const QRect& kan, const QSize& sim, const QRect& bild)
{
    // 1. Beside the channel window as it is.
    const QPoint neben[] = {{kan.left() + kan.width() + SimAbs, kan.top()},
                            {kan.left() - SimAbs - sim.width(), kan.top()},
                            {kan.left(), kan.top() + kan.height() + SimAbs},
                            {kan.left(), kan.top() - SimAbs - sim.height()}};
    for (QPoint p : neben) {
        // Slid along the channel window's edge to stay on the screen.
        const bool waag = p.y() == kan.top();
        const QPoint q = AufBil(p, sim, bild);
        if (waag ? q.x() != p.x() : q.y() != p.y())
            continue;  // would have to cross the channel window
        const QRect r(q, sim);
        if (bild.contains(r) && !r.intersects(kan))
            return {kan.topLeft(), q, false};
    }

    // 2. No room beside it: the channel window stays centred, and the
    // simulator goes where it covers least of it, at a screen edge beside
    // one of its sides or in a corner, beneath it in the stacking order.
    const int rechts = bild.left() + bild.width() - sim.width();
    const int unten = bild.top() + bild.height() - sim.height();
    const QPoint orte[] = {{rechts, unten},
                           {bild.left(), unten},
                           {rechts, bild.top()},
                           bild.topLeft(),
                           {rechts, kan.top()},
                           {bild.left(), kan.top()},
                           {kan.left(), unten},
                           {kan.left(), bild.top()}};
    QPoint beste = AufBil(orte[0], sim, bild);
    qint64 wenig = Flae(QRect(beste, sim), kan);
    for (QPoint p : orte) {
        p = AufBil(p, sim, bild);
        const qint64 f = Flae(QRect(p, sim), kan);
        if (f < wenig) {
            wenig = f;
            beste = p;
        }
    }
    return {kan.topLeft(), beste, wenig > 0};
}
