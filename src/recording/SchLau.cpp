// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/SchLau.h"

#include "bus/ModBus.h"
#include "modell/MonUhr.h"

SchErg SchLau(PortIo& port, qint64 dauerUs, const std::atomic<bool>& abbruch, std::atomic<int64_t>& stand)
{
    // A bus object of its own: the nibble variables of the program's bus
    // are not touched from this thread.
    ModBus bus(port);
    SchErg erg;
    erg.pun.reserve(4096);
    int e0 = -1, e1 = -1;
    const qint64 ab = MonUs();
    erg.abUs = ab;
    qint64 t = ab;
    while (t - ab < dauerUs) {
        bus.EinKanLes();
        const int n0 = bus.HalE0U | bus.HalE0O << 4;
        const int n1 = bus.HalE1U | bus.HalE1O << 4;
        if (n0 != e0 || n1 != e1) {
            e0 = n0;
            e1 = n1;
            // Stamped when the transfer began, as a cycle is.
            erg.pun.push_back({t, {static_cast<uint8_t>(n0), static_cast<uint8_t>(n1), 0, 0}});
        }
        ++erg.lesungen;
        if ((erg.lesungen & 255) == 0) {
            stand.store(erg.lesungen, std::memory_order_relaxed);
            if (abbruch.load(std::memory_order_relaxed)) {
                erg.abgebrochen = true;
                t = MonUs();
                break;
            }
        }
        t = MonUs();
    }
    erg.bisUs = t;
    stand.store(erg.lesungen, std::memory_order_relaxed);
    return erg;
}
