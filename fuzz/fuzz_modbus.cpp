// SPDX-License-Identifier: GPL-3.0-or-later
// A connection's whole byte stream through the Modbus server's path: the
// framing, the register map and the channel model over the simulated module
// in loopback, fed in chunks as TCP might cut them, with answers taken by a
// client that reads slowly. Every answer must be a well-formed frame for a
// request that came, the buffers must stay bounded, and the model sound.
//   Byte 0: chunk sizes (low nibble + 1) and the unit filter (bit 4: only
//           unit 1), busy (bit 5), a communication watchdog with a safe
//           state behind holding registers 3 and 4 (bit 6), a peer whose
//           role may only read (bit 7); byte 1: how many answer bytes the
//           client takes per chunk (0: none until the end); the rest is the
//           stream.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "modell/KomWac.h"
#include "remote/ModRah.h"
#include "remote/ModSer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr qsizetype AusMax = 1024;

// A peer of the read-only role: what the TLS server hands the register map.
class NurLesen final : public ModZug {
public:
    explicit NurLesen(ModKanZug& z) : z_(z) {}
    ModSta stand() override { return z_.stand(); }
    bool belegt() override { return z_.belegt(); }
    void einLes() override { z_.einLes(); }
    void ausSet(bool a0, bool a1, const ModSta& neu) override { z_.ausSet(a0, a1, neu); }
    bool befehl(uint16_t b) override { return z_.befehl(b); }
    bool befehlMoe(uint16_t b) override { return z_.befehlMoe(b); }
    void waechterSet(std::optional<uint16_t> ms, std::optional<uint16_t> art) override { z_.waechterSet(ms, art); }
    void gehoert(bool s) override { z_.gehoert(s); }
    bool darfSchreiben() override { return false; }

private:
    ModKanZug& z_;
};

bool NurLesenFeh = false;  // set when a write was answered as done to a read-only peer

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
        if (NurLesenFeh && (fkt == ModFktSpuSch || fkt == ModFktRegSch || fkt == ModFktSpuMeh || fkt == ModFktRegMeh))
            std::abort();  // a read-only peer never gets a write done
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
    ModKanZug kanZug(mod);
    KomWac wae(mod, SicZus{0xFFFF, 0x00FF});
    if (daten[0] & 64)
        kanZug.waeSet(&wae);
    NurLesen lesZug(kanZug);
    const bool nurLesen = daten[0] & 128;
    NurLesenFeh = nurLesen;
    ModZug& zug = nurLesen ? static_cast<ModZug&>(lesZug) : kanZug;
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
    // The watchdog takes only the times it allows.
    Pruefen(wae.zeit() == 0 || (wae.zeit() >= KomWacMinMs && wae.zeit() <= KomWacMaxMs));
    // The model holds what the outputs show, on the module too, unless busy
    // or read-only.
    if (nurLesen) {
        Pruefen(mod.wert(Kanal::A0) == 0 && mod.wert(Kanal::A1) == 0);
    } else if (!mod.belegt()) {
        Pruefen(sim.ausgang(0) == mod.wert(Kanal::A0) && sim.ausgang(1) == mod.wert(Kanal::A1));
    } else {
        Pruefen(mod.wert(Kanal::A0) == 0 && mod.wert(Kanal::A1) == 0);
    }
    return 0;
}
