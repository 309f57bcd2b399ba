// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the --mqtt* options name: the broker, the topic root, where the
// login comes from. Pure functions, each with a German message for the user.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// mqtt://host[:port] or mqtts://host[:port].
struct MqtZie {
    QString host;
    uint16_t port = 1883;
    bool tls = false;
};

// Everything the MQTT client is started with.
struct MqtEin {
    MqtZie ziel;
    QString name;          // topic level below the prefix
    QString praefix = QStringLiteral("yrn-win");            // --mqtt-praefix: one or more levels
    QString discPraefix = QStringLiteral("homeassistant");  // --mqtt-discovery-praefix
    QString ca;            // CA file for mqtts; empty: the system's CAs
    QString zertifikat;    // client certificate (PEM) for mqtts; empty: none
    QString schluessel;    // its private key (PEM)
    QString zugDat;        // file with user and password; empty: the environment
    QString kanDat;        // --kanaele: channel names from a channel-assignment file
    bool discovery = true; // Home Assistant discovery messages
    bool geraet = false;   // as one device-based message instead of one per entity
    // For Home Assistant, bit by bit (E0.0 … A1.7): --mqtt-klasse gives the
    // device_class, --mqtt-invertiert makes ON mean a bit at 0 (a contact
    // that opens). The program's own topics keep the bit's value.
    std::array<QString, 32> klasse;
    std::array<bool, 32> invertiert{};
};

// "E0.3=door,A1.0=outlet": Home Assistant's device classes, of a binary
// sensor for inputs, of a switch for outputs. false with a German cause.
bool MqtKlaLes(const QString& text, MqtEin& ein, QString* fehler);
// "E0.2,E1.0": the bits whose meaning Home Assistant shows inverted.
bool MqtInvLes(const QString& text, MqtEin& ein, QString* fehler);

// Strict: scheme, host (name, IPv4, or IPv6 in brackets), optional port
// 1..65535; nothing else (no path, no user in the URL, no query).
std::optional<MqtZie> MqtAdrLes(const QString& url, QString* fehler);
QString MqtZieTex(const MqtZie& z);

// A name is one topic level and part of the client id. Allowed: letters
// (any script, as single code points), digits 0-9, '-', '_', '.'; at most
// MqtNamMax bytes of UTF-8. What passes is valid as a client id for
// libmosquitto and as a topic level, whatever the broker.
inline constexpr int MqtNamMax = 64;
bool MqtNamOk(const QString& name, QString* fehler);
// A topic prefix: levels of the same characters joined by '/', no empty
// level, at most MqtPraMax bytes. opt names the option in the message.
inline constexpr int MqtPraMax = 128;
bool MqtPraOk(const QString& praefix, const QString& opt, QString* fehler);
// The name when --mqtt-name is not given: the host name, made a valid level.
QString MqtNamStd();

// User and password. From a file: the first line is the user, the second the
// password (a lone line is a user without password). Without a file: the
// environment variables YRN_MQTT_BENUTZER and YRN_MQTT_PASSWORT, which are
// then removed from the environment.
struct MqtZug {
    QString benutzer;
    QByteArray passwort;  // kept as bytes, wiped by the client once handed on
    bool leer() const { return benutzer.isEmpty(); }
};
// hinweis: set when others than the owner may read the file.
std::optional<MqtZug> MqtZugLes(const QString& datei, QString* fehler, QString* hinweis = nullptr);
std::optional<MqtZug> MqtZugUmg(QString* fehler);
