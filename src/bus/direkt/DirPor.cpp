// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/direkt/DirPor.h"

#include <cerrno>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#define YRN_DIREKT_IO 1
#include <sys/io.h>
#else
#define YRN_DIREKT_IO 0
#endif

bool DirVer()
{
    return YRN_DIREKT_IO;
}

int DirRecHol(uint16_t basis)
{
#if YRN_DIREKT_IO
    if (uint32_t(basis) + 2 > 0xFFFF)
        return EINVAL;
    return ioperm(basis, 3, 1) == 0 ? 0 : errno;
#else
    (void)basis;
    return ENOSYS;
#endif
}

void DirRecAbg(uint16_t basis)
{
#if YRN_DIREKT_IO
    if (uint32_t(basis) + 2 <= 0xFFFF)
        ioperm(basis, 3, 0);
#else
    (void)basis;
#endif
}

int DirEinHol(uint16_t port)
{
#if YRN_DIREKT_IO
    return ioperm(port, 1, 1) == 0 ? 0 : errno;
#else
    (void)port;
    return ENOSYS;
#endif
}

void DirEinAbg(uint16_t port)
{
#if YRN_DIREKT_IO
    ioperm(port, 1, 0);
#else
    (void)port;
#endif
}

void DirVorKla(uint16_t basis)
{
#if YRN_DIREKT_IO
    if (inb(basis) != 7)
        outb(7, basis);
#else
    (void)basis;
#endif
}

void DirNacKla(uint16_t basis)
{
#if YRN_DIREKT_IO
    const uint8_t ste = inb(uint16_t(basis + 2));
    if (ste & 0x10)
        outb(uint8_t(ste & 0x0F), uint16_t(basis + 2));
#else
    (void)basis;
#endif
}

DirPor::DirPor(uint16_t basis, ParKla klammer) : basis_(basis), klammer_(std::move(klammer)) {}

DirPor::~DirPor()
{
    DirRecAbg(basis_);
}

void DirPor::vbOut(int16_t port, int16_t wert)
{
#if YRN_DIREKT_IO
    // Only the two registers the bus uses; anything else would reach
    // whatever hardware sits at that address.
    if (port == PorDat)
        outb(uint8_t(wert), basis_);
    else if (port == PorSte)
        outb(uint8_t(wert), uint16_t(basis_ + 2));
#else
    (void)port;
    (void)wert;
#endif
}

int16_t DirPor::vbInp(int16_t port)
{
#if YRN_DIREKT_IO
    if (port == PorSte)
        return int16_t(inb(uint16_t(basis_ + 2)));
    if (port == PorDat)
        return int16_t(inb(basis_));
#else
    (void)port;
#endif
    return 0xFF;  // an open bus reads high
}
