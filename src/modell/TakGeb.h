// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of the operating sides' clocks: the monotonic clock they
// run on and the grid both sides share. The clocks themselves are the cycle
// thread's (KanKer): absolute due times on a grid, one sleep to the next.
#include <QtGlobal>

class TakGeb {
public:
    TakGeb() = delete;

    // The monotonic clock the clocks run on, in µs.
    static qint64 JetztUs();
    // The first tick of a clock with interval ms, due no earlier than frueh,
    // on the grid of another running clock (interval anderMs, origin
    // anderUs) where one interval is a multiple of the other, so both wake
    // together; elsewhere frueh itself.
    static qint64 Raster(qint64 frueh, int ms, int anderMs, qint64 anderUs);
};
