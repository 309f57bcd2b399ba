// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmKanalSteu, "Kanalsteuerung": the main window, a view of the channel
// model. It builds the layout, hands clicks and keys to the model and shows
// what the model reports; the channel state itself lives in the model.
#include "bus/KanAnz.h"

#include <QMainWindow>
#include <array>
#include <cstdint>

class QAction;
class QCloseEvent;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class KanMod;
class AnzFel;   // the 32 bit indicators
class Rechteck;   // framed rectangle
struct ProUmg;
enum class Seite : int16_t;

class frmKanalSteu : public QMainWindow {
    Q_OBJECT
public:
    frmKanalSteu(ProUmg& umg, KanMod& mod, QWidget* parent = nullptr);
    ~frmKanalSteu() override;

    KanMod& modell() const { return mod_; }

    // Indicator colours, read from and set in the model.
    int16_t AnzFar(Kanal kanal, int16_t bit) const;
    void AnzFarSet(Kanal kanal, int16_t bit, int16_t farbe);

    // Bit display and clicks
    void lblKanA0_Click(int16_t Index);
    void lblKanA1_Click(int16_t Index);
    void lblKanE0_Click(int16_t Index);
    void lblKanE1_Click(int16_t Index);
    void comKanEinLös_Click();
    void comkanAusLös_Click();
    void DatWerAnz();

    // Manual and automatic operation
    void cheEinAut_Click();
    void cheAusAut_Click();
    void comEinHan_Click();
    void comAusHan_Click();
    void EinStaSto();
    void AusStaSto();

    // Values as restored settings set them. A check box takes 0, 1 or 2, a
    // scroll bar 1..6000; anything else is refused (false). A side that is
    // running is stopped first, so its caption, timer and controls agree.
    int16_t cheEinAutWer() const;
    int16_t cheAusAutWer() const;
    bool cheEinAutSet(int16_t wert);
    bool cheAusAutSet(int16_t wert);
    bool scrTimEinSet(int16_t wert);
    bool scrTimAusSet(int16_t wert);

    // Name fields
    void txtKan_KeyDown(int16_t gruppe, int16_t Index, int16_t KeyCode, int16_t Shift);
    void TexZuLan();
    void FokWei();
    // Name fields of group 0 = E0, 1 = E1, 2 = A0, 3 = A1.
    const std::array<QLineEdit*, 8>& NamFel(int16_t gruppe) const;

    // Quit confirmation of "&Schließen"
    void Sch_Click();

    // Controls by the names of the layout, which are also their objectName
    // (array members: "txtAusKan0_3"). The indicators and their click areas
    // ("shaKanA0_3", "lblKanA0_3") are drawn by one widget, indicator
    // 8 * group + bit, in the order E0, E1, A0, A1.
    using Txt8 = std::array<QLineEdit*, 8>;
    AnzFel* anzFel() const { return anz_; }
    const Txt8& txtEinKan0() const { return gru_[0].txt; }
    const Txt8& txtEinKan1() const { return gru_[1].txt; }
    const Txt8& txtAusKan0() const { return gru_[2].txt; }
    const Txt8& txtAusKan1() const { return gru_[3].txt; }
    const std::array<QLabel*, 32>& lblSP() const { return lblSP_; }
    QLabel* lblAnzKanE0() const { return gru_[0].hex; }
    QLabel* lblAnzKanE1() const { return gru_[1].hex; }
    QLabel* lblAnzKanA0() const { return gru_[2].hex; }
    QLabel* lblAnzKanA1() const { return gru_[3].hex; }
    QLabel* lblAnzKanE0D() const { return gru_[0].dez; }
    QLabel* lblAnzKanE1D() const { return gru_[1].dez; }
    QLabel* lblAnzKanA0D() const { return gru_[2].dez; }
    QLabel* lblAnzKanA1D() const { return gru_[3].dez; }
    QCheckBox* cheEinAut() const { return sei_[0].che; }
    QCheckBox* cheAusAut() const { return sei_[1].che; }
    QScrollBar* scrTimEin() const { return sei_[0].scr; }
    QScrollBar* scrTimAus() const { return sei_[1].scr; }
    QPushButton* comEinHan() const { return sei_[0].han; }
    QPushButton* comAusHan() const { return sei_[1].han; }
    QPushButton* comKanEinLös() const { return sei_[0].loe; }
    QPushButton* comkanAusLös() const { return sei_[1].loe; }
    QPushButton* cmdProEdi() const { return cmdProEdi_; }
    QPushButton* cmdProSch() const { return cmdProSch_; }
    QPushButton* cmdProSta() const { return cmdProSta_; }
    QMenu* Dat() const { return Dat_; }
    QMenu* EinSte() const { return EinSte_; }
    QMenu* MenInf() const { return MenInf_; }
    QAction* Sch() const { return Sch_; }
    QAction* MenAdrParSch() const { return MenAdrParSch_; }
    QAction* MenProEin() const { return MenProEin_; }
    QAction* MenKanBel() const { return MenKanBel_; }
    QAction* MenHilPro() const { return MenHilPro_; }
    QAction* MenHarMod() const { return MenHarMod_; }
    QAction* MenAutVer() const { return MenAutVer_; }
    QAction* MenQueCod() const { return MenQueCod_; }
    // Group frames: 0 = E0, 1 = E1, 2 = A0, 3 = A1.
    Rechteck* shaRan(int16_t gruppe) const { return gru_[static_cast<size_t>(gruppe & 3)].ran; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    // The controls of one channel group, in the order of the channels.
    struct Gru {
        Txt8 txt{};
        QLabel* hex = nullptr;
        QLabel* dez = nullptr;
        Rechteck* ran = nullptr;
    };
    // The controls of one operating side: 0 = inputs, 1 = outputs.
    struct Sei {
        QCheckBox* che = nullptr;
        QScrollBar* scr = nullptr;
        QPushButton* han = nullptr;
        QPushButton* loe = nullptr;
    };

    void Aufbau();
    void GruAuf(int16_t gruppe);
    void SeiAuf(int16_t seite);
    void RecSpaAuf();
    void MenAuf();
    void TabAuf();
    void verbinden();
    // Rendering what the model reports.
    void AnzZei(Kanal k);
    void SeiZei(Seite s);
    void CheKli(Seite s);
    bool FokSet(int16_t gruppe, int16_t Index);

    ProUmg& umg_;
    KanMod& mod_;
    std::array<Gru, 4> gru_{};
    std::array<Sei, 2> sei_{};
    AnzFel* anz_ = nullptr;
    std::array<QLabel*, 32> lblSP_{};
    QPushButton *cmdProEdi_ = nullptr, *cmdProSch_ = nullptr, *cmdProSta_ = nullptr;
    QMenu *Dat_ = nullptr, *EinSte_ = nullptr, *MenInf_ = nullptr;
    QAction *Sch_ = nullptr, *MenAdrParSch_ = nullptr, *MenProEin_ = nullptr, *MenKanBel_ = nullptr;
    QAction *MenHilPro_ = nullptr, *MenHarMod_ = nullptr, *MenAutVer_ = nullptr, *MenQueCod_ = nullptr;
};
