// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The module bus: moves 4-bit values between these variables and the eight
// registers of the external module over the parallel port.
#include "bus/PortIo.h"

#include <cstdint>

class ModBus {
public:
    explicit ModBus(PortIo& port) : port_(port) {}

    // Reads module addresses 0..3 into HalE0U, HalE0O, HalE1U, HalE1O:
    // 24 port writes and 4 reads.
    void EinKanLes();
    // Writes HalA0U..HalA1O to module addresses 4..7 wherever they differ
    // from what was last written (6 port writes per nibble sent).
    void AusKanSch();

    // The port, for a capture thread that runs its own bus object on it.
    PortIo& port() { return port_; }

    // The port lent to a thread of its own (fast capture): meanwhile both
    // transfers leave the port alone and keep their variables, so a cycle
    // shows the inputs last read and sends its outputs once the port is back.
    // Set and read on the thread that owns this bus only.
    bool verliehen = false;

    int16_t BasAdr = 0;
    int16_t ZugArt = 0;
    int16_t HalE0U = 0, HalE0O = 0, HalE1U = 0, HalE1O = 0;
    int16_t HalA0U = 0, HalA0O = 0, HalA1U = 0, HalA1O = 0;
    int16_t AltA0U = 0, AltA0O = 0, AltA1U = 0, AltA1O = 0;

private:
    PortIo& port_;
};
