// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two channel transfer cycles between the indicators and the bus.
class KanAnz;
class ModBus;

// Input cycle: reads E0 and E1, shows their values and sets the 16 input
// indicators blue or white (red marks disappear).
void EinKanAkt(ModBus& bus, KanAnz& anz);
// Output cycle: builds the output nibbles from the A0/A1 indicators
// (non-white = 1) and writes those that changed.
void AusKanAkt(ModBus& bus, KanAnz& anz);
