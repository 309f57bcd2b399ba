// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Modbus register map of the module, as pure functions: a request PDU
// (function code and data) is checked and decoded, its effect on the
// outputs computed and the answer built. No sockets, no model here.
//
//   coils 0..15              A0.0..A0.7, A1.0..A1.7 (read/write)
//   discrete inputs 0..15    E0.0..E0.7, E1.0..E1.7
//   holding registers 0..1   A0, A1 as bytes (read/write, 0..255)
//   input registers 0..1     E0, E1 as bytes
//   holding register 2       sequence program command: 1 start, 2 stop,
//                            3 single step, 4 pause/resume (reads 0)
//   input registers 2..3     cycles per second of the input / output side
//   input register 4         the program's current step (0: none)
//   input register 5         its state: 0 stopped, 1 running, 2 paused,
//                            3 waiting for a condition, 4 ended, 5 error
//   holding register 3       communication watchdog time in ms: 0 off,
//                            100..60000 (needs a safe state)
//   holding register 4       what retriggers it: 0 every request of the
//                            master that armed it, 1 only its writes
//   input register 6         the watchdog's state: 0 off, 1 waiting for
//                            the first write, 2 armed, 3 expired (the safe
//                            state was written)
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

enum class ModTab : uint8_t { Spulen, EinBits, HalReg, EinReg };

// Exception codes of the answers.
inline constexpr uint8_t ModAusFkt = 0x01;  // function not supported
inline constexpr uint8_t ModAusAdr = 0x02;  // address outside the table
inline constexpr uint8_t ModAusWer = 0x03;  // quantity, value or length not allowed
inline constexpr uint8_t ModAusGer = 0x04;  // a program command that could not be carried out
inline constexpr uint8_t ModAusBel = 0x06;  // server busy: the port is taken, nothing was written

// Function codes served.
inline constexpr uint8_t ModFktSpuLes = 0x01;  // read coils
inline constexpr uint8_t ModFktBitLes = 0x02;  // read discrete inputs
inline constexpr uint8_t ModFktHalLes = 0x03;  // read holding registers
inline constexpr uint8_t ModFktEinLes = 0x04;  // read input registers
inline constexpr uint8_t ModFktSpuSch = 0x05;  // write single coil
inline constexpr uint8_t ModFktRegSch = 0x06;  // write single register
inline constexpr uint8_t ModFktSpuMeh = 0x0F;  // write multiple coils
inline constexpr uint8_t ModFktRegMeh = 0x10;  // write multiple registers

// Entries of a table.
int ModTabGro(ModTab tab);

struct ModAnf {
    uint8_t fkt = 0;
    uint8_t ausnahme = 0;  // exception to answer with; 0: the request is good
    ModTab tab = ModTab::Spulen;
    bool schreiben = false;
    uint16_t adr = 0;
    uint16_t anz = 0;
    std::vector<uint16_t> werte;  // writes: per coil 0 or 1, per register 0..255
};

// Checks a request in the order Modbus prescribes: function (01), then
// length and quantity (03), then the address range (02), then the values (03).
ModAnf ModAnfLes(uint8_t fkt, const QByteArray& daten);

// What a request reads or changes of the channels.
struct ModSta {
    uint8_t e0 = 0, e1 = 0, a0 = 0, a1 = 0;
    uint16_t einRate = 0, ausRate = 0;  // cycles per second, 0 when not running
    uint16_t proSch = 0, proZus = 0;    // the sequence program's step and state
    uint16_t waeMs = 0, waeArt = 0, waeZus = 0;  // the communication watchdog
    bool waeMoe = false;                // a safe state exists, so the watchdog can be turned on
};

// Holding register 2: the commands a sequence program takes.
inline constexpr uint16_t ModBefMin = 1, ModBefMax = 4;
// Holding registers 3 and 4: the watchdog's time and mode.
inline constexpr uint16_t ModWacMin = 100, ModWacMax = 60000;

// True when the answer contains input bits or bytes (E0, E1), which are
// read fresh from the module unless the input side runs automatically.
bool ModEinNoe(const ModAnf& anf);

// The outputs after a good write request; other requests leave them.
ModSta ModSchAnw(const ModAnf& anf, ModSta sta);

// The data of the answer to a good request (without the function code).
QByteArray ModAntDat(const ModAnf& anf, const QByteArray& anfDat, const ModSta& sta);

// A cycle rate as an input register: rounded, at most 65535.
uint16_t ModRatReg(double zykProSek);

// What answering a request needs of the channels: the server's goes to the
// channel model, the fuzz target's to a plain state.
class ModZug {
public:
    virtual ~ModZug() = default;
    virtual ModSta stand() = 0;
    // A remote write would be refused as a whole (server busy, 06).
    virtual bool belegt() = 0;
    // Before a read that answers with input bits or bytes.
    virtual void einLes() = 0;
    // A good write: the outputs it covers (a0, a1) take their new bytes.
    virtual void ausSet(bool a0, bool a1, const ModSta& neu) = 0;
    // A command for the sequence program (ModBefMin..ModBefMax); false when
    // it cannot be carried out (no program, one that cannot run).
    virtual bool befehl(uint16_t) { return false; }
    // Whether befehl(b) would be carried out now, asked before anything of a
    // request is applied, so a refused request changes nothing.
    virtual bool befehlMoe(uint16_t) { return false; }
    // Holding registers 3 and 4 written (either may be left out).
    virtual void waechterSet(std::optional<uint16_t> /*ms*/, std::optional<uint16_t> /*art*/) {}
    // After every answered request: schreiben when it wrote A0 or A1.
    virtual void gehoert(bool /*schreiben*/) {}
    // False for a peer whose role may only read: every write function
    // answers 01, as for a function the peer is not authorised for.
    virtual bool darfSchreiben() { return true; }
};

// The answer PDU (function code first) to a request PDU. Every answer to a
// request with at least its function code: exceptions carry that code with
// 0x80 set, whatever the code was. Empty for an empty PDU.
QByteArray ModPduAnt(const QByteArray& pdu, ModZug& zug);
