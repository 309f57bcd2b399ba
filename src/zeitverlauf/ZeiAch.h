// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time axis of the Zeitverlauf: tick step and tick labels. Pure.
#include <QString>
#include <QtGlobal>

// The step between two ticks, 1, 2 or 5 times a power of ten microseconds,
// the smallest that keeps ticks at least minPx pixels apart.
qint64 AchSch(double usProPx, int minPx);

// A tick label in the unit the step calls for: seconds from a step of
// 100 ms, milliseconds from 100 us, else microseconds, with a decimal comma
// where the step needs one ("12 s", "12,5 s", "3001 ms", "1,2 ms", "20 µs").
QString AchTex(qint64 us, qint64 schritt);

// A time with microseconds for the cursor readout: "12,345678 s".
QString ZeiTex(qint64 us);
