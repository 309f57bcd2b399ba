// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The choice of the port backend: the simulated module, or direct port I/O
// where a port exists and the permission is granted.
#include "bus/direkt/PorErk.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class PortIo;
class SimMod;

struct PorOpt {
    bool simulieren = false;             // --simulate / --simulate=loopback
    bool rueckkopplung = false;          // --simulate=loopback
    std::optional<uint16_t> ioBasis;     // --io-base=ADDR
    std::chrono::nanoseconds simZugDau{0};  // --simulate-delay=US: cost of one simulated port access
};

// The value of --simulate-delay: microseconds 0..1000 (a fraction allowed);
// anything else sets *fehler and gives 0.
std::chrono::nanoseconds SimWarLes(const QString& wert, QString* fehler);

struct PorWahl {
    std::unique_ptr<PortIo> port;
    SimMod* sim = nullptr;  // the simulated module when that is the backend
    QString hinweis;        // why the simulated module is used, and what to do; empty if chosen
    bool direkt = false;    // direct port I/O at basis
    uint16_t basis = 0x378;
    // Privileges could not all be dropped (hinweis says which): the program
    // should not open a window with them, but stop with hinweis on stderr.
    bool rechteUebrig = false;
    // What the decision saw and said, for the headless run's own verdict.
    PorLag lag;
    PorErg erg;
};

// Chooses and opens the backend. Runs before the GUI exists, while the
// process has only its main thread: direct I/O takes its port permission
// here, and every privilege is dropped afterwards whichever backend is
// chosen.
PorWahl PorOef(const PorOpt& opt);
