// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/Schrift.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

QFont AnzSch(QFont schrift, const QString& muster, int bre, int hoe)
{
    constexpr int StrMin = 70;
    // Measured once at a large size, where rounding does not distort the ratio.
    QFont mes = schrift;
    mes.setPixelSize(200);
    mes.setStretch(QFont::Unstretched);
    const QRectF tin = QFontMetricsF(mes).tightBoundingRect(muster);
    // One pixel to spare on every side for the antialiased edge: a label
    // repaints only its contents rectangle when its text changes, so ink
    // outside it would stay behind from the previous value.
    bre -= 2;
    hoe -= 2;
    if (tin.height() <= 0 || tin.width() <= 0 || bre <= 0 || hoe <= 0)
        return schrift;
    double pix = 200.0 * hoe / tin.height();
    const double breite = tin.width() * pix / 200.0;  // ink width at stretch 100
    int stretch = 100;
    if (breite > bre) {
        stretch = std::max(StrMin, static_cast<int>(std::floor(100.0 * bre / breite)));
        const double schmal = breite * stretch / 100.0;
        if (schmal > bre)
            pix *= bre / schmal;
    }
    schrift.setPixelSize(std::max(1, static_cast<int>(std::floor(pix))));
    if (stretch != 100)
        schrift.setStretch(stretch);
    return schrift;
}
