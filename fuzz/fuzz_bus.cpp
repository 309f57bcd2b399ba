// SPDX-License-Identifier: GPL-3.0-or-later
// Random access sequences against the simulated module, mixed with real
// transfers: the model must stay sound and the protocol must keep working.
#include "bus/ModBus.h"
#include "bus/SimMod.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    SimMod sim;
    ModBus bus(sim);
    for (size_t i = 0; i + 1 < groesse; i += 2) {
        const uint8_t op = daten[i], wert = daten[i + 1];
        switch (op & 7) {
        case 0: sim.vbOut(PorDat, wert); break;
        case 1: sim.vbOut(PorSte, wert); break;
        case 2: sim.vbInp(PorSte); break;
        case 3: sim.setEingang(op >> 7, wert); break;
        case 4: sim.setRueckkopplung(wert & 1); break;
        case 5: bus.EinKanLes(); break;
        default:
            bus.HalA0U = wert & 15;
            bus.HalA1O = wert >> 4;
            bus.AusKanSch();
            break;
        }
    }
    // After any prelude a complete write and read transfer behave.
    sim.setRueckkopplung(false);
    sim.setEingang(0, 0xA5);
    sim.setEingang(1, 0x3C);
    bus.EinKanLes();
    if (bus.HalE0U + 16 * bus.HalE0O != 0xA5 || bus.HalE1U + 16 * bus.HalE1O != 0x3C)
        std::abort();
    bus.HalA0U = 1; bus.HalA0O = 2; bus.HalA1U = 3; bus.HalA1O = 4;
    bus.AltA0U = bus.AltA0O = bus.AltA1U = bus.AltA1O = 0;  // force all four
    bus.AusKanSch();
    if (sim.ausgang(0) != 0x21 || sim.ausgang(1) != 0x43)
        std::abort();
    return 0;
}
