// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every window of the program is handed: the program-wide variables,
// the message presenter, the window registry and the program's directory.
#include "shared/FenReg.h"
#include "shared/MelBox.h"
#include "shared/ProVar.h"

#include <QString>

struct ProUmg {
    explicit ProUmg(MelPra& presenter) : mel(presenter) {}

    ProVar var;
    MelPra& mel;
    FenReg reg;
    QString proVer;  // directory that holds the program file

    // Shows MelTex, MelSti and MelTit as they are.
    int16_t Mel(QWidget* eltern) { return MelZei(var, mel, eltern); }
    // Sets MelTex, MelSti and MelTit by the convention, then shows them.
    int16_t Melden(QWidget* eltern, const QString& tex, int16_t sti, const QString& tit)
    {
        var.MelTex = tex;
        var.MelSti = QString::number(sti);
        var.MelTit = tit;
        return Mel(eltern);
    }
};
