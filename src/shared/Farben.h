// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The classic 16-colour palette by index, and the program's fixed colours.
#include "shared/FarInd.h"

#include <QColor>
#include <array>
#include <cstdint>

inline QColor PalFar(int16_t index)
{
    static constexpr std::array<QRgb, 16> palette = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return QColor::fromRgb(palette[static_cast<size_t>(index & 15)]);
}

inline const QColor FarHelGra{224, 224, 224};  // window background
inline const QColor FarGel{255, 255, 0};       // input groups
inline const QColor FarHelGru{192, 255, 192};  // output groups, list backgrounds
inline const QColor FarHelCya{192, 255, 255};  // boxes of the right column
inline const QColor FarBlau{0, 0, 255};
