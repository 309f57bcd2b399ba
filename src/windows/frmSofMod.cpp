// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frmSofMod.h"

frmSofMod::frmSofMod(ProUmg& umg, QWidget* kanSteu, QWidget* parent)
    : HilFen(umg, kanSteu, QStringLiteral("frmSofMod"), QStringLiteral("Erläuterungen zum Softwaremodul"),
             QStringLiteral("YRN-HSW.txt"), QStringLiteral("txtHilSof"), parent)
{
    txtHilSof = txt_;
}
