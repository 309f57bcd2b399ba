// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmSofMod, "Erläuterungen zum Softwaremodul": the help file YRN-HSW.txt.
#include "windows/HilFen.h"

class QPlainTextEdit;

class frmSofMod : public HilFen {
    Q_OBJECT
public:
    frmSofMod(ProUmg& umg, QWidget* kanSteu, QWidget* parent = nullptr);

    QPlainTextEdit* txtHilSof = nullptr;
};
