// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the wiring test on the channel model: the outputs walk a
// single one and a single zero through each of the 16 lines, the inputs are
// read back after each step. The outputs shown before the run and both
// operating sides come back when the run ends or is cancelled; a running
// automatic side rests meanwhile.
#include "wiring/VerAna.h"

#include <QObject>
#include <cstdint>
#include <vector>

class KanMod;
class QTimer;

class VerLau : public QObject {
    Q_OBJECT
public:
    // takt: milliseconds between two steps, so the walk can be watched on
    // the channel window and cancelled; 0 runs the steps back to back.
    explicit VerLau(KanMod& mod, int takt = 20, QObject* parent = nullptr);
    ~VerLau() override;  // a run still going is cancelled

    void starten();
    void abbrechen();
    bool laeuft() const { return laeuft_; }
    int gesamt() const { return static_cast<int>(mus_.size()); }
    // The steps of the last run so far.
    const std::vector<VerSch>& schritte() const { return sch_; }

signals:
    void schrittGelaufen(int fertig, int gesamt);
    void beendet(const VerBer& bericht);
    void abgebrochen();

private:
    void schritt();
    void zurueck();

    KanMod& mod_;
    QTimer* tim_;
    std::vector<uint16_t> mus_;
    std::vector<VerSch> sch_;
    uint8_t altA0_ = 0, altA1_ = 0;
    bool laeuft_ = false;
};
