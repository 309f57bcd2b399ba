// SPDX-License-Identifier: GPL-3.0-or-later
// A connection's whole byte stream through the Modbus server's path: the
// framing, the register map and the channel model over the simulated module
// in loopback, fed in chunks as TCP might cut them, with answers taken by a
// client that reads slowly. Every answer must be a well-formed frame for a
// request that came, the buffers must stay bounded, and the model sound.
//   Byte 0: chunk sizes (low nibble + 1) and the unit filter (bit 4: only
//           unit 1); byte 1: how many answer bytes the client takes per
//           chunk (0: none until the end); the rest is the stream.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "remote/ModRah.h"
#include "remote/ModSer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr qsizetype AusMax = 1024;

void Pruefen(bool ok)
{
    if (!ok)
        std::abort();
}

// Checks and removes the complete answer frames at the start of aus, up to
// n bytes.
void Nehmen(QByteArray& aus, qsizetype n)
{
    while (n > 0 && aus.size() >= ModKopLae) {
        const ModRah r = ModRahPru(aus);
        Pruefen(r.art == ModRahArt::Ganz);  // we write only whole, valid frames
        const auto fkt = uint8_t(aus[ModKopLae]);
        if (fkt & 0x80) {
            Pruefen(r.laenge == ModKopLae + 2);
            const auto code = uint8_t(aus[ModKopLae + 1]);
            Pruefen(code == ModAusFkt || code == ModAusAdr || code == ModAusWer || code == ModAusGer || code == ModAusBel);
        }
        aus.remove(0, r.laenge);
        n -= r.laenge;
    }
}

}  // namespace

// The channel model runs its cycles on a thread with an event loop of its
// own, which needs the application object, as in the program.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    if (groesse < 2)
        return 0;
    const size_t stueck = (daten[0] & 15) + 1;
    const std::optional<uint8_t> einheit = daten[0] & 16 ? std::optional<uint8_t>(1) : std::nullopt;
    const qsizetype nimmt = daten[1];
    SimMod sim;
    sim.setRueckkopplung(true);
    ModBus bus(sim);
    KanMod mod(bus);
    ModKanZug zug(mod);
    if (daten[0] & 32)
        mod.belegen();  // as during a wiring test: every write answers 06

    QByteArray ein, aus;
    for (size_t pos = 2; pos < groesse; pos += stueck) {
        ein.append(reinterpret_cast<const char*>(daten + pos), qsizetype(std::min(stueck, groesse - pos)));
        const ModStrErg e = ModStrVer(ein, aus, zug, einheit, AusMax);
        if (e.kaputt)
            break;  // the server drops the connection here
        // What a connection holds: at most one incomplete frame, or frames
        // waiting while the answers are full; answers past the bound by at
        // most one frame.
        Pruefen(aus.size() < AusMax + ModRahMax);
        Pruefen(e.voll || ein.size() < ModRahMax);
        if (nimmt)
            Nehmen(aus, nimmt);
        else if (e.voll)
            break;  // a client that never reads: the server stops reading it
    }
    Nehmen(aus, aus.size());
    Pruefen(aus.isEmpty());
    // The model holds what the outputs show, on the module too, unless busy.
    if (!mod.belegt()) {
        Pruefen(sim.ausgang(0) == mod.wert(Kanal::A0) && sim.ausgang(1) == mod.wert(Kanal::A1));
    } else {
        Pruefen(mod.wert(Kanal::A0) == 0 && mod.wert(Kanal::A1) == 0);
    }
    return 0;
}
