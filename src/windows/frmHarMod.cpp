// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frmHarMod.h"

frmHarMod::frmHarMod(ProUmg& umg, QWidget* kanSteu, QWidget* parent)
    : HilFen(umg, kanSteu, QStringLiteral("frmHarMod"), QStringLiteral("Erläuterungen zum Hardwaremodul"),
             QStringLiteral("YRN-HHW.txt"), QStringLiteral("txtHilHar"), parent)
{
    txtHilHar = txt_;
}
