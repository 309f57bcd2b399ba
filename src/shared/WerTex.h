// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Value texts of the byte displays.
#include <QString>

// Decimal with one leading blank, as a signed-number formatter gives
// non-negative numbers: 165 -> " 165".
inline QString DezTex(int wert) { return QLatin1Char(' ') + QString::number(wert); }

// Upper-case hexadecimal, at least two digits: 165 -> "A5", 15 -> "0F".
inline QString HexTex(int wert)
{
    QString t = QString::number(wert, 16).toUpper();
    if (t.size() < 2)
        t.prepend(QLatin1Char('0'));
    return t;
}
