// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The contract of the port-I/O library: byte-wide writes and reads of I/O
// ports. The bus calls it with the logical ports 888 (data) and 890 (control)
// only; a backend maps them onto real or simulated registers. Neither call
// reports an error.
#include <cstdint>

inline constexpr int16_t PorDat = 888;  // data register, base + 0
inline constexpr int16_t PorSte = 890;  // control register, base + 2

class PortIo {
public:
    virtual ~PortIo() = default;
    virtual void vbOut(int16_t port, int16_t wert) = 0;
    virtual int16_t vbInp(int16_t port) = 0;
};
