// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast capture's loop: reads E0 and E1 over its own bus object as fast
// as the port allows and keeps the samples where the inputs changed. Runs on
// a worker thread that has the port to itself; it touches nothing else.
#include "recording/ZeiAuf.h"

#include <atomic>
#include <cstdint>
#include <vector>

class PortIo;

struct SchErg {
    std::vector<ZeiPun> pun;  // the first sample, then every change (A0/A1 unset)
    int64_t lesungen = 0;     // read transfers done
    qint64 abUs = 0;          // monotonic time of the first sample
    qint64 bisUs = 0;         // and when the last one ended
    bool abgebrochen = false;
};

// Reads for dauerUs (stops early once abbruch is set); stand counts the
// read transfers done so far, for a progress display.
SchErg SchLau(PortIo& port, qint64 dauerUs, const std::atomic<bool>& abbruch, std::atomic<int64_t>& stand);
