// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The topics and payloads: what a command message means, and the Home
// Assistant discovery messages. Pure functions.
//
//   yrn-win/<name>/E0/3       "ON"/"OFF", retained (every bit of E0, E1, A0, A1)
//   yrn-win/<name>/E0         the byte as decimal, retained
//   yrn-win/<name>/A0/3/set   command "ON", "OFF", "TOGGLE"
//   yrn-win/<name>/A0/set     command 0..255
//   yrn-win/<name>/status     "online"/"offline", retained, the last will
//   yrn-win/<name>/fehler     why a command was refused
//   yrn-win/<name>/zyklen/ein, …/zyklen/aus   cycles per second achieved
//   yrn-win/<name>/programm/schritt          the sequence program's step, 0: none
#include "bus/KanAnz.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// A command payload longer than this is refused without being looked at.
inline constexpr int MqtNutMax = 32;

QByteArray MqtWurzel(const QString& name);             // "yrn-win/<name>"
QByteArray MqtKanTop(const QByteArray& wurzel, Kanal k);           // …/E0
QByteArray MqtBitTop(const QByteArray& wurzel, Kanal k, int bit);  // …/E0/3
const char* MqtKanNam(Kanal k);                        // "E0", "E1", "A0", "A1"

struct MqtBef {
    enum class Art { Fremd, Bit, Byte, Fehler };
    enum class Tun { Ein, Aus, Um };
    Art art = Art::Fremd;  // Fremd: not a command topic of ours (ignored silently)
    Kanal kanal = Kanal::A0;
    int16_t bit = 0;
    Tun tun = Tun::Ein;    // for Bit
    uint8_t wert = 0;      // for Byte
    QString fehler;        // for Fehler: German, names the topic and the payload
};
MqtBef MqtBefLes(const QByteArray& wurzel, const QByteArray& topic, const QByteArray& nutz);

// A payload as it can be shown in a message: at most a few characters,
// anything unprintable as '?'.
QString MqtNutTex(const QByteArray& nutz);

// Home Assistant discovery. The ids may hold [A-Za-z0-9_-] only; a name
// with other characters gets a short hash so two names never share an id.
QString MqtKenId(const QString& name);
// homeassistant/binary_sensor/<id>/E0_3/config (inputs) or
// homeassistant/switch/<id>/A0_3/config (outputs).
QByteArray MqtKonTop(const QString& name, Kanal k, int bit);
// The config payload; kanName: the channel name (empty: "E0.3").
QByteArray MqtKonfig(const QString& name, Kanal k, int bit, const QString& kanName, const QString& version);
