// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sequence program runner as the Modbus server sees it: holding
// register 2 takes its commands, input registers 4 and 5 report it.
#include "programm/AblLau.h"
#include "remote/ModSer.h"

class AblMod final : public ModAbl {
public:
    explicit AblMod(AblLau& lau) : lau_(lau) {}
    bool befehl(uint16_t b) override
    {
        switch (b) {
        case 1: return lau_.starten();
        case 2: lau_.anhalten(); return true;
        case 3: return lau_.einzel();
        case 4:
            // Nothing to pause or resume unless a program runs.
            if (!lau_.aktiv())
                return false;
            lau_.pauseWechseln();
            return true;
        default: return false;
        }
    }
    // The same decisions as befehl, without carrying anything out.
    bool befehlMoe(uint16_t b) override
    {
        switch (b) {
        case 1:
        case 3:
            return lau_.aktiv() || lau_.zustand() == AblZus::Pausiert
                   || (!lau_.programm().schritte.empty() && AblProPru(lau_.programm()).isEmpty());
        case 2: return true;
        case 4: return lau_.aktiv();
        default: return false;
        }
    }
    uint16_t schritt() override { return uint16_t(lau_.schritt()); }
    uint16_t zustand() override { return uint16_t(lau_.zustand()); }

private:
    AblLau& lau_;
};
