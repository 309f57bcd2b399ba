// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The monotonic clock of the cycle time stamps, in microseconds.
#include <QtGlobal>

#include <chrono>

inline qint64 MonUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
