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
#include "modell/SicZus.h"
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
    SicZus sicher;                   // --sicherer-zustand: written on an ordered end and by the watchdog
    int waechter = 0;                // --waechter=MS
    QString tls;                     // --modbus-tls=VERZEICHNIS: read once the application object exists
};

// Runs until a signal ends it; returns the exit code.
// pro: a sequence program started at once. mqtt: the MQTT client's settings
// and login (the password is wiped once handed on).
int KopLauf(int argc, char** argv, PorWahl wahl, const KopOpt& opt, const std::optional<StaEin>& ein,
            const std::optional<AblPro>& pro = std::nullopt, std::optional<MqtLauf> mqtt = std::nullopt);

// --nur-sicherer-zustand, the service's stop step (ExecStopPost=): with the
// port just claimed, writes the safe state straight to the module and ends,
// so that after a SIGKILL, a crash or the watchdog's abort the outputs are
// safe within a second. Nothing is written without a safe state, on the
// simulated module, or when the service never got as far as driving the
// port (it ended with status 1 or 2); another holder of the port is left
// alone. Returns the exit code.
int KopSicLauf(const PorWahl& wahl, const SicZus& sicher, bool simulieren);
