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

#include <memory>

struct SimPro {
    StiMel mel;  // outlives the program object
    SimMod* sim = nullptr;
    std::unique_ptr<ProObj> pro;
    frmKanalSteu* kan = nullptr;

    explicit SimPro(bool rueckkopplung)
    {
        PorOpt opt;
        opt.simulieren = true;
        opt.rueckkopplung = rueckkopplung;
        PorWahl wahl = PorOef(opt);
        sim = wahl.sim;
        wahl.hinweis.clear();  // nobody is there to answer it
        pro = std::make_unique<ProObj>(std::move(wahl));
        pro->umg().mel = &mel;
        pro->KanSteuZeigen();
        kan = pro->kanSteu();
        Warten(300);  // windows mapped and painted once
    }
};
