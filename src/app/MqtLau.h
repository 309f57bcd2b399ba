// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MQTT client of a run, windowed or headless: the login, the TLS files
// and the channel names read as the user before anything runs, then the
// client on the channel model.
#include "mqtt/MqtAdr.h"
#include "mqtt/MqtBru.h"
#include "mqtt/MqtTls.h"
#include "modell/SicZus.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AblLau;
class KanMod;

struct MqtLauf {
    MqtEin ein;
    MqtZug zug;
    std::unique_ptr<MqtTls> tls;  // for mqtts://
    // From --kanaele: the names of E0.0 … A1.7 by channel and bit.
    std::optional<std::array<std::array<QString, 8>, 4>> namen;
    // --sicherer-zustand and --waechter: the safe state written when the
    // broker is gone longer than waechterMs (0: never).
    SicZus sicher;
    int waechterMs = 0;
};

// The login from --mqtt-passwort or the environment, the CA, certificate
// and key files, the channel-assignment file. nullopt with a German cause;
// hinweis: notes that do not stop the start, one a line.
std::optional<MqtLauf> MqtLauLes(const MqtEin& ein, QString* fehler, QString* hinweis);

// Starts the client; melden gets every note (fehler: refused or lost);
// lau: the sequence program runner whose step is published.
// nullptr when the settings cannot work at all (said through melden).
std::unique_ptr<MqtBru> MqtLauStarten(KanMod& mod, AblLau& lau, MqtLauf& lauf,
                                      const std::function<void(const QString&, bool)>& melden);
