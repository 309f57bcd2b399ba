// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless run (--headless): no window and no dialog, only the bus, the
// channel model with its two sides and the Modbus server. Notes go to
// standard error in German; SIGTERM and SIGINT end it in order.
#include "app/PorWah.h"
#include "app/StaEin.h"
#include "remote/ModAdr.h"

#include <optional>

// Runs until a signal ends it; returns the exit code.
int KopLauf(int argc, char** argv, PorWahl wahl, const ModZie& ziel, const std::optional<StaEin>& ein);
