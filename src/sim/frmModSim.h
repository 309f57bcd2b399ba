// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmModSim, "Modulsimulation": the front panel of the simulated module. The
// 16 input lines are switches, the 16 output latches LEDs; "Rückkopplung"
// plugs the test plug in (A0 -> E0, A1 -> E1), and then the input switches
// show the looped-back values and cannot be used. Below it, a fault of the
// looped-back lines can be chosen, to see what the wiring test makes of it;
// "Hinzufügen" keeps it in the list of faults, so several act at once.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "bus/SimFeh.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class SimLed;
class SimMod;
class SimSch;

class frmModSim : public QWidget {
    Q_OBJECT
public:
    explicit frmModSim(SimMod& sim, QWidget* parent = nullptr);

    void cheSimE0_Click(int16_t Index);
    void cheSimE1_Click(int16_t Index);
    void cheRücKop_Click();
    // Any of the three fault boxes changed: the module gets that fault
    // besides those in the list.
    void cboSimFeh_Click();
    // The chosen fault into the list; the selected ones out; all out.
    void cmdSimFehHin_Click();
    void cmdSimFehEnt_Click();
    void cmdSimFehLee_Click();

    // Controls, named as their objectName (arrays: "cheSimE0_3")
    std::array<SimSch*, 8> cheSimE0{}, cheSimE1{};
    std::array<SimLed*, 8> shaSimA0{}, shaSimA1{};
    // Byte value of each channel, hexadecimal: 0 = E0, 1 = E1, 2 = A0, 3 = A1
    std::array<QLabel*, 4> lblSimWer{};
    QCheckBox* cheRücKop = nullptr;
    // Fault kind (0 = none, then held at 0, held at 1, shorted, open), its
    // line and, for a short, the other line.
    QComboBox *cboSimFeh = nullptr, *cboSimLei = nullptr, *cboSimMit = nullptr;
    // The faults that act besides the chosen one.
    QListWidget* lstSimFeh = nullptr;
    QPushButton *cmdSimFehHin = nullptr, *cmdSimFehEnt = nullptr, *cmdSimFehLee = nullptr;

private:
    QWidget* GruAuf(int16_t gruppe);
    void EinKli(int kanal, int16_t Index);
    void BilAnz();  // one frame: lines and latches as they are now
    void EinAnz(int kanal, uint8_t wert);
    void AusAnz(int kanal, uint8_t wert);
    void RueAnz(bool an);
    QLayout* FehAuf();
    void FehAnz();
    void FehFrei();
    // The fault the boxes name, if it is one.
    bool Gewaehlt(SimFeh* f) const;
    void FehSet();
    void LisZei();

    static constexpr int BilMs = 16;  // a frame at 60 Hz
    QTimer* bild_ = nullptr;
    QPointer<SimMod> sim_;
    bool eigen_ = false;  // the boxes are setting the fault themselves
    std::vector<SimFeh> liste_;
};
