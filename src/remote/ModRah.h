// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Modbus TCP framing, as pure functions over a connection's bytes: each
// MBAP header is checked before its frame is parsed, complete frames are
// answered through the register map, and a stream that breaks the framing
// is reported so the server can drop the connection. No sockets here.
//
//   MBAP header: transaction id (2), protocol id (2, always 0),
//                length (2: unit id and PDU, 2..254), unit id (1)
#include "remote/ModReg.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

inline constexpr int ModKopLae = 7;    // MBAP header with the unit id
inline constexpr int ModLaeMin = 2;    // unit id and function code
inline constexpr int ModLaeMax = 254;  // unit id and the largest PDU (253)
inline constexpr int ModRahMax = 6 + ModLaeMax;

enum class ModRahArt : uint8_t {
    Fehlt,   // the frame is not complete yet
    Ganz,    // a complete frame of laenge bytes starts the buffer
    Kaputt,  // the header breaks the framing: no frame can follow it
};

struct ModRah {
    ModRahArt art = ModRahArt::Fehlt;
    int laenge = 0;
};

// Looks at the start of a connection's buffer. The header is judged as soon
// as its six bytes are there, so a bad length never waits for its frame.
ModRah ModRahPru(const QByteArray& puffer);

struct ModStrErg {
    bool kaputt = false;  // drop the connection; nothing after the bad header was answered
    int rahmen = 0;       // frames taken from the buffer
    bool voll = false;    // stopped because the answers reached ausMax
};

// Takes every complete frame from the start of ein and appends its answer
// to aus, until ein holds no complete frame or aus holds ausMax bytes or
// more. einheit: the only unit id answered (others: no answer, as a
// gateway without that device); without it every unit id is answered and
// echoed.
ModStrErg ModStrVer(QByteArray& ein, QByteArray& aus, ModZug& zug, std::optional<uint8_t> einheit,
                    qsizetype ausMax);
