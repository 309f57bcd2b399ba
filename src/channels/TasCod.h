// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key codes and shift states the name fields' key handling works with,
// as the classic toolkit numbers them.
#include <QtCore/qnamespace.h>

#include <cstdint>

// The code of a Qt key: Enter in both forms is 13, letters and digits are
// their capitals' character codes, F1 is 112; other keys their low byte.
int16_t TasCod(int taste);
// Shift state as 1 = Shift, 2 = Ctrl, 4 = Alt.
int16_t UmsCod(Qt::KeyboardModifiers m);
// A key that only changes what the next key types (Shift, Ctrl, Alt,
// AltGr, Meta, the lock keys): pressed with a letter it is part of that
// one key press, so the name check leaves it to the letter.
bool TasUms(int taste);
