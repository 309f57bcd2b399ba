// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real program object with the simulated module, as the measurements of
// automatic operation use it: channel window shown and painted once, every
// message answered at once.
#include "BenHil.h"

#include "app/PorWah.h"
#include "app/ProObj.h"
#include "bus/PortIo.h"
#include "bus/SimMod.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"

#include <chrono>
#include <memory>

struct SimPro {
    StiMel mel;  // outlives the program object
    SimMod* sim = nullptr;
    std::unique_ptr<ProObj> pro;
    frmKanalSteu* kan = nullptr;

    // zugDau: the cost of one simulated port access (1 us as on ISA/LPC).
    explicit SimPro(bool rueckkopplung, std::chrono::nanoseconds zugDau = {})
    {
        PorOpt opt;
        opt.simulieren = true;
        opt.rueckkopplung = rueckkopplung;
        opt.simZugDau = zugDau;
        PorWahl wahl = PorOef(opt);
        sim = wahl.sim;
        wahl.hinweis.clear();  // nobody is there to answer it
        pro = std::make_unique<ProObj>(std::move(wahl), mel);
        pro->KanSteuZeigen();
        kan = pro->kanSteu();
        Warten(300);  // windows mapped and painted once
    }
};
