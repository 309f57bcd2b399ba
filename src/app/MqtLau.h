// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MQTT client of a run, windowed or headless: the login read as the
// user, then the client on the channel model.
#include "mqtt/MqtAdr.h"
#include "mqtt/MqtBru.h"

#include <functional>
#include <memory>
#include <optional>

class AblLau;
class KanMod;

struct MqtLauf {
    MqtEin ein;
    MqtZug zug;
};

// The login from --mqtt-passwort or the environment. nullopt with a German
// cause; hinweis: a note that does not stop the start.
std::optional<MqtLauf> MqtLauLes(const MqtEin& ein, QString* fehler, QString* hinweis);

// Starts the client; melden gets every note (fehler: refused or lost);
// lau: the sequence program runner whose step is published.
// nullptr when the settings cannot work at all (said through melden).
std::unique_ptr<MqtBru> MqtLauStarten(KanMod& mod, AblLau& lau, MqtLauf& lauf,
                                      const std::function<void(const QString&, bool)>& melden);
