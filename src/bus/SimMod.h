#pragma once
// The simulated module: an electrical model of the I/O module on the
// parallel port, not a table of expected calls. It keeps the data and
// control register values written, derives the line levels (control bits
// 0, 1 and 3 are inverted at the connector), latches the module address when
// the strobe goes active with read or write select, latches an output nibble
// (the complement on the lines) when the strobe goes inactive again, and on a
// read drives the selected input nibble onto the control lines as an
// open-collector wired-AND with what the PC drives. Undriven lines float high.
#include "bus/PortIo.h"

#include <QObject>
#include <cstdint>

class SimMod : public QObject, public PortIo {
    Q_OBJECT
public:
    explicit SimMod(QObject* parent = nullptr);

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

signals:
    void ausgangGeaendert(int kanal, uint8_t wert);
    void eingangGeaendert(int kanal, uint8_t wert);

private:
    // implementation detail of the model
};
