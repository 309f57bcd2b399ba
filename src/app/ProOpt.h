// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command-line options, read with QCommandLineParser from the
// raw arguments before the application object exists (the backend choice
// and the privilege drop come first). Qt's own options are accepted and
// handed on to the application object in the form Qt reads.
#include "app/PorWah.h"
#include "mqtt/MqtAdr.h"
#include "modell/SicZus.h"
#include "remote/ModAdr.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct ProOpt {
    PorOpt por;           // backend: --simulate[=loopback], --io-base
    bool hilfe = false;   // --help, -h
    bool version = false; // --version
    std::optional<ModZie> modbus;  // --modbus[=ADRESSE:PORT]; --headless implies the default
    std::optional<uint8_t> modbusEinheit;  // --modbus-unit=N: only this unit id is answered
    QString modbusTls;             // --modbus-tls=VERZEICHNIS: the server speaks Modbus/TCP Security (port 802)
    bool kopflos = false;          // --headless
    bool keinEchtzeit = false;     // --kein-echtzeit: the cycles never ask for real-time priority
    // --mqtt=URL with --mqtt-name, --mqtt-ca, --mqtt-passwort, --mqtt-discovery.
    // The login itself is read later, as the user (MqtZugLes/MqtZugUmg).
    std::optional<MqtEin> mqtt;
    SicZus sicher;                 // --sicherer-zustand=A0=HH,A1=HH (empty: the outputs stay as they are)
    int waechter = 0;              // --waechter=MS: the Modbus communication watchdog, 0 off
    bool nurSicher = false;        // --nur-sicherer-zustand: claim the port, write the safe state, end
    QString einDat;                // --settings=DATEI: program settings applied at start
    QString proDat;                // --programm=DATEI: a sequence program loaded and run at start
    // Qt's options (-platform NAME, -style NAME, -display X, ...) as
    // separate "-name" "value" arguments, for the application object.
    QStringList qtArgs;
    QString fehler;       // the first fault, German; empty when none
};

// args: the arguments without the program name. sicher: a privileged start,
// in which the options that make Qt load code from a path are refused.
ProOpt ProOptLes(const QStringList& args, bool sicher = false);

// The German text of --help.
QString Aufrufhilfe();
