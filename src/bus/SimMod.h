// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated module: an electrical model of the I/O module on the
// parallel port, not a table of expected calls. It keeps the data and
// control register values written, derives the line levels (control bits
// 0, 1 and 3 are inverted at the connector), latches the module address when
// the strobe goes active with read or write select, latches an output nibble
// (the complement on the lines) when the strobe goes inactive again, and on a
// read drives the selected input nibble onto the control lines as an
// open-collector wired-AND with what the PC drives. Undriven lines float high.
//
// Port view: 888 reads back the data register as written; 890 reads the line
// levels in register form (line Xor 11) in bits 0-3 and bits 4-7 as last
// written; 889 (status, nothing connected) reads 0x7F like a port whose
// status inputs float high; any other port reads 0xFF and ignores writes.
// Only the low byte of a value written counts. Line 3 high in the address
// phase (address 8-15) selects no register.
//
// Every access can cost a fixed time, busy-waited on the monotonic clock as
// the processor waits for a real port (about 1 us on ISA and LPC), so that
// rates and processor load come out as on the module. Off by default. The
// wait ends one clock read early, so an access takes the set time plus about
// one clock read as the caller sees it.
//
// The input lines and the loopback switch may be changed from another
// thread than the one running the bus (a capture thread reads the inputs
// while the user flips switches); everything else belongs to the bus thread.
#include "bus/PortIo.h"
#include "bus/SimFeh.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

class SimMod : public QObject, public PortIo {
    Q_OBJECT
public:
    explicit SimMod(QObject* parent = nullptr);
    explicit SimMod(std::chrono::nanoseconds zugDau, QObject* parent = nullptr);

    // Time one port access takes; 0 = none. Negative values count as 0.
    std::chrono::nanoseconds zugDau() const;
    void setZugDau(std::chrono::nanoseconds dauer);

    void vbOut(int16_t port, int16_t wert) override;
    int16_t vbInp(int16_t port) override;

    // The 16 input lines: E0 (kanal 0) and E1 (kanal 1), one byte each.
    uint8_t eingang(int kanal) const;
    void setEingang(int kanal, uint8_t wert);
    // The 16 output latches: A0 (kanal 0) and A1 (kanal 1).
    uint8_t ausgang(int kanal) const;

    // Loopback wires A0 -> E0 and A1 -> E1, like a test plug.
    bool rueckkopplung() const;
    void setRueckkopplung(bool an);

    // Faults of the looped-back lines (they act while loopback is on).
    // Invalid faults are dropped.
    std::vector<SimFeh> fehler() const;
    void setFehler(const std::vector<SimFeh>& fehler);

signals:
    // A latch really changed (kanal 0 = A0, 1 = A1), one nibble at a time.
    void ausgangGeaendert(int kanal, uint8_t wert);
    // The level of the input lines changed, by setEingang or through loopback.
    void eingangGeaendert(int kanal, uint8_t wert);
    void rueckkopplungGeaendert(bool an);
    void fehlerGeaendert();
    // Lines or latches changed since the last anzeigeGenommen(): sent once
    // for however many changes, so a view that shows them per frame gets
    // one event per frame, not one per nibble.
    void anzeigeFaellig();

public:
    // A view is about to read the lines and latches: the next change is
    // signalled again.
    void anzeigeGenommen() { anzOffen_.store(false, std::memory_order_release); }

private:
    void RegSch(int16_t port, int16_t wert);
    int16_t RegLes(int16_t port) const;
    int16_t LeiWer() const;          // line value of the control lines, 0..15
    int16_t EinHal(int16_t adr) const;  // input nibble of module address 0..3
    void AusLat(int16_t adr, int16_t hal);
    void EinPru(const uint8_t (&vorher)[2]);
    void AnzMel();

    uint8_t datReg_ = 7;    // data register: strobe, read and write select idle
    uint8_t steReg_ = 4;    // control register: all four lines released high
    int16_t adresse_ = -1;  // latched module address, -1 = none selected
    std::atomic<uint8_t> schalter_[2] = {0, 0};  // input lines as set from outside
    std::atomic<uint8_t> latch_[2] = {0, 0};     // output latches A0, A1
    std::atomic<bool> rueck_ = false;
    std::atomic<bool> anzOffen_ = false;  // anzeigeFaellig sent, not yet taken
    std::atomic<int64_t> zugDauNs_ = 0;
    // Faults of the looped-back lines; like the switches, settable from
    // another thread than the bus's.
    mutable std::mutex fehMut_;
    std::vector<SimFeh> fehler_;
    std::atomic<bool> fehAkt_ = false;  // any fault: the inputs go through SimRueck
};
