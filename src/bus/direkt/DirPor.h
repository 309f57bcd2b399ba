// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Direct port I/O on Linux/x86: ioperm for the three port addresses, then
// inb/outb. The logical ports 888 and 890 the bus uses map to base + 0 and
// base + 2.
//
// Why not ppdev: the kernel's parport driver answers PPRCONTROL from a
// software copy of the last value written, not from the lines, so the input
// nibble the module drives onto the control lines could never be read. Only
// direct register access sees the real levels. /dev/parportN is still
// claimed exclusively where it can be opened (ParKla), so no printer driver
// writes in between.
#include "bus/PortIo.h"
#include "bus/direkt/ParKla.h"

#include <cstdint>

// True where direct I/O is compiled in (Linux on x86 / x86-64).
bool DirVer();

// Asks for access to base .. base+2 for the calling thread (threads started
// later inherit it). Returns 0 or the errno (EPERM without CAP_SYS_RAWIO or
// under lockdown, ENOSYS where the kernel or the architecture lacks ioperm).
int DirRecHol(uint16_t basis);
// Gives the access back (nothing needs a privilege for that).
void DirRecAbg(uint16_t basis);
// Asks for access to the one port for the calling thread; 0 or the errno.
// DirEinAbg gives it back.
int DirEinHol(uint16_t port);
void DirEinAbg(uint16_t port);

// Around the claim of /dev/parportN, which makes the kernel's driver write
// the control register, only after DirRecHol(basis) returned 0:
// DirVorKla puts the idle value 7 into the data register (strobe, read and
// write select inactive) unless it already holds it, so the driver's
// writes cannot latch anything in the module; DirNacKla clears the
// interrupt-enable bit the driver set, leaving the lines as they are.
void DirVorKla(uint16_t basis);
void DirNacKla(uint16_t basis);

class DirPor final : public PortIo {
public:
    // Only after DirRecHol(basis) returned 0. Keeps the claimed parport
    // device, if any, for its lifetime.
    DirPor(uint16_t basis, ParKla klammer);
    ~DirPor() override;
    DirPor(const DirPor&) = delete;
    DirPor& operator=(const DirPor&) = delete;

    void vbOut(int16_t port, int16_t wert) override;
    int16_t vbInp(int16_t port) override;

private:
    uint16_t basis_;
    ParKla klammer_;
};
