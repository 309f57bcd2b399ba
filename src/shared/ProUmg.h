#pragma once
// What every window of the program is handed: the program-wide variables,
// the message presenter, the window registry and the program's directory.
#include "shared/FenReg.h"
#include "shared/MelBox.h"
#include "shared/ProVar.h"

#include <QString>

struct ProUmg {
    ProVar var;
    MelPra* mel = nullptr;
    FenReg reg;
    QString proVer;  // directory that holds the program file

    int16_t Mel(QWidget* eltern) { return MelZei(var, *mel, eltern); }
};
