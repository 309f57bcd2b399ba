// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The topics and payloads: what a command message means, and the Home
// Assistant discovery messages. Pure functions.
//
// Below <prefix>/<name> (the prefix yrn-win unless --mqtt-praefix says):
//   …/E0/3            "ON"/"OFF", retained (every bit of E0, E1, A0, A1)
//   …/E0/3/flanken    changes of the bit since the start, retained
//   …/E0              the byte as decimal, retained
//   …/zustand         all four bytes and 32 bits with names as JSON, retained
//   …/A0/3/set        command "ON", "OFF", "TOGGLE"
//   …/A0/set          command 0..255
//   …/zustand/set     JSON command, e.g. {"A0": 255, "A1.3": "ON"}
//   …/status          "online"/"offline", retained, the last will
//   …/fehler          why a command was refused
//   …/zyklen/ein, …/zyklen/aus   cycles per second achieved
//   …/programm/schritt          the sequence program's step, 0: none
// Commands sent with the retain flag are never applied.
#include "bus/KanAnz.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

#include <array>

struct MqtEin;

// A command payload longer than this is refused without being looked at.
inline constexpr int MqtNutMax = 32;
inline constexpr int MqtJsoMax = 1024;  // the same for a JSON command

QByteArray MqtWurzel(const MqtEin& ein);               // "<prefix>/<name>"
// The client id: "yrn-win-<name>", another prefix included ("yrn-win-<prefix>/<name>")
// so that the same name under two prefixes does not share one.
QString MqtKenn(const MqtEin& ein);
QByteArray MqtKanTop(const QByteArray& wurzel, Kanal k);           // …/E0
QByteArray MqtBitTop(const QByteArray& wurzel, Kanal k, int bit);  // …/E0/3
const char* MqtKanNam(Kanal k);                        // "E0", "E1", "A0", "A1"

struct MqtBef {
    enum class Art { Fremd, Bit, Byte, Json, Fehler };
    enum class Tun { Ein, Aus, Um };
    Art art = Art::Fremd;  // Fremd: not a command topic of ours (ignored silently)
    Kanal kanal = Kanal::A0;
    int16_t bit = 0;
    Tun tun = Tun::Ein;    // for Bit
    uint8_t wert = 0;      // for Byte
    QString fehler;        // for Fehler: German, names the topic and the payload
};
MqtBef MqtBefLes(const QByteArray& wurzel, const QByteArray& topic, const QByteArray& nutz);

// A JSON command on …/zustand/set applied to the outputs a0, a1: an object
// with "A0"/"A1" (0..255) and "A0.3"-style bits ("ON", "OFF", "TOGGLE",
// true, false); bytes first, then bits. False with a German cause, the
// outputs untouched.
bool MqtJsoAnw(const QByteArray& nutz, uint8_t& a0, uint8_t& a1, QString* fehler);

// The state as JSON: {"E0": 5, …, "bits": {"E0.0": {"wert": true,
// "name": "…", "flanken": 3}, …}}.
struct MqtStaBit {
    bool wert = false;
    QString name;
    quint64 flanken = 0;
};
QByteArray MqtZusJso(const std::array<uint8_t, 4>& werte, const std::array<MqtStaBit, 32>& bits);

// Whether topic matches filter (levels, '+' one level, '#' the rest).
bool MqtTopPas(const QByteArray& filter, const QByteArray& topic);

// A payload as it can be shown in a message: at most a few characters,
// anything unprintable as '?'.
QString MqtNutTex(const QByteArray& nutz);

// Home Assistant discovery. The ids may hold [A-Za-z0-9_-] only. A name of
// these characters under the prefix yrn-win keeps the id "yrn-win_<name>";
// every other prefix and name is escaped reversibly after "yrn-win-", so
// two distinct prefix/name pairs never share an id.
QString MqtKenId(const MqtEin& ein);
// <discovery prefix>/binary_sensor/<id>/E0_3/config (inputs) or
// <discovery prefix>/switch/<id>/A0_3/config (outputs).
QByteArray MqtKonTop(const MqtEin& ein, Kanal k, int bit);
// The config payload; kanName: the channel name (empty: "E0.3").
QByteArray MqtKonfig(const MqtEin& ein, Kanal k, int bit, const QString& kanName, const QString& version);
// Device-based discovery (Home Assistant 2024.11 and later): all 32 entities
// in one message on <discovery prefix>/device/<id>/config, the device,
// origin and availability said once, each entity under "components" with
// its "platform"; namen: by channel and bit.
QByteArray MqtGerTop(const MqtEin& ein);
QByteArray MqtGerKonfig(const MqtEin& ein, const std::array<std::array<QString, 8>, 4>& namen, const QString& version);
