// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The monotonic clock of the cycle time stamps, in microseconds, and the
// same clock in milliseconds for the servers' timeouts.
#include <QtGlobal>

#include <chrono>

inline qint64 MonUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

inline qint64 MonMs() { return MonUs() / 1000; }
