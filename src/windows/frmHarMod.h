// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmHarMod, "Erläuterungen zum Hardwaremodul": the help file YRN-HHW.txt.
#include "windows/HilFen.h"

class QPlainTextEdit;

class frmHarMod : public HilFen {
    Q_OBJECT
public:
    frmHarMod(ProUmg& umg, QWidget* kanSteu, QWidget* parent = nullptr);

    QPlainTextEdit* txtHilHar = nullptr;
};
