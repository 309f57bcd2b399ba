// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless run (--headless): no window and no dialog, only the bus, the
// channel model with its two sides, the Modbus server and the MQTT client.
// It fails closed:
// without --simulate it never runs on the simulated module, and without its
// listening socket it does not run at all; either way it ends with status 1
// and the German cause and remedy at error priority. Under systemd it
// reports ready only once both stand, says which port it drives, and keeps
// the watchdog fed. SIGTERM, SIGHUP and SIGINT end it in order.
#include "app/MqtLau.h"
#include "app/PorWah.h"
#include "app/StaEin.h"
#include "programm/AblPro.h"
#include "remote/ModAdr.h"

#include <cstdint>
#include <optional>

struct KopOpt {
    bool modbus = true;  // false: MQTT alone (--mqtt without --modbus)
    ModZie ziel;
    std::optional<uint8_t> einheit;  // --modbus-unit
    bool simulieren = false;         // --simulate given: the simulated module is what was asked for
    bool keinEchtzeit = false;       // --kein-echtzeit
};

// Runs until a signal ends it; returns the exit code.
// pro: a sequence program started at once. mqtt: the MQTT client's settings
// and login (the password is wiped once handed on).
int KopLauf(int argc, char** argv, PorWahl wahl, const KopOpt& opt, const std::optional<StaEin>& ein,
            const std::optional<AblPro>& pro = std::nullopt, std::optional<MqtLauf> mqtt = std::nullopt);
