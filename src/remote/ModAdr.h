// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The value of --modbus: where the server listens.
#include <QHostAddress>
#include <QString>
#include <optional>

inline constexpr quint16 ModPorStd = 1502;  // 502 needs administrator rights

struct ModZie {
    QHostAddress adr{QHostAddress::LocalHost};
    quint16 port = ModPorStd;
};

// "ADRESSE:PORT", "[IPv6]:PORT", an address alone (port 1502) or ":PORT"
// alone (127.0.0.1); empty: 127.0.0.1:1502. An IPv4 address is a dotted
// quad of four decimal parts, an IPv6 address stands in brackets; port 0
// asks for a free port. Absent, with a German reason in *fehler, on
// anything else. Names are not looked up ("localhost" aside): the server
// binds exactly the address given.
std::optional<ModZie> ModAdrLes(const QString& text, QString* fehler);

// "127.0.0.1:1502", "[::1]:1502".
QString ModZieTex(const ModZie& z);

// Empty for a loopback address. Otherwise the warning that the server has
// no authentication, naming the networks from which it is reached.
QString ModOffTex(const ModZie& z);
