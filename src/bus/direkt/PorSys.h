// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thin system layer around the pure decision: reads what the kernel
// says about parallel ports, asks for the port permission, claims the
// parport device, drops every privilege and decides. Runs once, before any
// GUI object exists.
#include "bus/direkt/DirPor.h"
#include "bus/direkt/PorErk.h"

#include <memory>
#include <optional>

struct DirWahl {
    PorLag lag;
    PorErg erg;
    std::unique_ptr<DirPor> port;  // set exactly when erg.direkt
};

// simulieren: --simulate; basis: --io-base, else 0x378. Privileges are
// dropped in every case, also when the simulated module is chosen; a start
// under sudo (SUDO_UID, SUDO_GID) becomes the calling user.
DirWahl DirOef(bool simulieren, std::optional<uint16_t> basis);

// A port outside base .. base+2 whose permission must be refused after the drop.
uint16_t SonPor(uint16_t basis);
