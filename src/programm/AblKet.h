// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The step chain of a version 2 program as it runs: which steps are
// active, the program's flags, counters and timers, and the outputs the
// actions make of them. One scan (auswerten) tests the interlock, then the
// ways out of every active step in step order, each step's in the order
// written; the first that holds is taken, all taken at once; a join waits
// for all its steps. Entry actions run when a step becomes active. Pure
// logic on times handed in; no Qt objects, no model.
#include "programm/AblPro.h"

#include <cstdint>
#include <limits>
#include <vector>

class AblKet {
public:
    explicit AblKet(const AblPro& p);

    // Step 1 active, its entry actions done; the inputs as the first sample.
    void starten(qint64 us, uint8_t e0, uint8_t e1);
    // One scan. True when steps changed; notaus() / fertig() tell why the
    // run ends.
    // A single step (einzel): every step time counts as run out.
    bool auswerten(qint64 us, uint8_t e0, uint8_t e1, bool einzel = false);
    // Times move on by a pause: step times and timers do not count it.
    void verschieben(qint64 us);
    // The steps activated by the last start or scan begin their time at us
    // (when their outputs reached the module).
    void ankern(qint64 us);

    // The outputs the program drives (maske) and their values at us.
    uint16_t maske() const;
    uint16_t werte(qint64 us) const;
    // The next time a step time, timer, delay, limit or pulse changes
    // something; max when none.
    qint64 naechsteUs(qint64 us) const;

    bool aktiv(int idx) const { return akt_[size_t(idx)] != 0; }
    int erster() const;  // the lowest active step's index, -1 when none
    const std::vector<int>& neu() const { return neu_; }
    bool fertig() const { return erster() < 0; }
    bool notaus() const { return notaus_; }
    qint64 eintrittUs(int idx) const { return ein_[size_t(idx)]; }
    // Whether way t out of step idx holds now (for the chart).
    bool gilt(int idx, int t, qint64 us) const;

    const std::vector<uint8_t>& merker() const { return mer_; }
    const std::vector<qint64>& zaehler() const { return zae_; }
    std::vector<qint64> zeitMs(qint64 us) const;
    // "Fertig=1, Runden=3, Pause=1,2 s" for the window.
    QString variablenTex(qint64 us) const;

private:
    void betreten(int idx, qint64 us);
    AblForUmg umg(int idx, qint64 us, const std::vector<qint64>& zeit) const;

    const AblPro& p_;
    std::vector<uint8_t> akt_;  // active per step
    std::vector<qint64> ein_;   // entry time per step
    std::vector<int> neu_;
    std::vector<uint8_t> mer_, merPul_;  // flags stored; set once by P for one scan
    std::vector<qint64> zae_;
    std::vector<qint64> zgb_;                   // timer start, -1 stopped
    uint16_t gesp_ = 0, gespMas_ = 0;           // outputs stored (the A0/A1 columns, S, R)
    uint16_t aktMas_ = 0;                       // outputs some N, D, L or P drives
    std::vector<std::pair<int, qint64>> puls_;  // output pulse: bit, end
    uint8_t eVor_[2] = {0, 0};
    bool notaus_ = false;
};
