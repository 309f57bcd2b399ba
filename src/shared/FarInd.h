// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three indicator colours as indices of the classic 16-colour palette:
// the channel state in the model, without any drawing.
#include <cstdint>

inline constexpr int16_t FarWei = 15;  // white: bit is 0
inline constexpr int16_t FarBla = 9;   // bright blue: bit is 1
inline constexpr int16_t FarRot = 12;  // bright red: input bit marked by the user
