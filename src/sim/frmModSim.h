#pragma once
// frmModSim, "Modulsimulation": the front panel of the simulated module. The
// 16 input lines are switches, the 16 output latches LEDs; "Rückkopplung"
// plugs the test plug in (A0 -> E0, A1 -> E1), and then the input switches
// show the looped-back values and cannot be used.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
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

    // Controls, named as their objectName (arrays: "cheSimE0_3")
    std::array<SimSch*, 8> cheSimE0{}, cheSimE1{};
    std::array<SimLed*, 8> shaSimA0{}, shaSimA1{};
    // Byte value of each channel, hexadecimal: 0 = E0, 1 = E1, 2 = A0, 3 = A1
    std::array<QLabel*, 4> lblSimWer{};
    QCheckBox* cheRücKop = nullptr;

private:
    QWidget* GruAuf(int16_t gruppe);
    void EinKli(int kanal, int16_t Index);
    void EinAnz(int kanal, uint8_t wert);
    void AusAnz(int kanal, uint8_t wert);
    void RueAnz(bool an);

    QPointer<SimMod> sim_;
};
