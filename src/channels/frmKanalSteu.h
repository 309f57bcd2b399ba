#pragma once
// frmKanalSteu, "Kanalsteuerung": the main window and the only place where
// channel state lives. The indicator colours are the process image.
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
class QTimer;
class KreAnz;   // circular bit indicator
class KliFla;   // transparent click area over an indicator
class RecFor;   // framed rectangle
class ModBus;
struct ProUmg;

class frmKanalSteu : public QMainWindow, public KanAnz {
    Q_OBJECT
public:
    frmKanalSteu(ProUmg& umg, ModBus& bus, QWidget* parent = nullptr);
    ~frmKanalSteu() override;

    // KanAnz
    int16_t AnzFar(Kanal kanal, int16_t bit) const override;
    void AnzFarSet(Kanal kanal, int16_t bit, int16_t farbe) override;
    void DezAnzSet(Kanal kanal, const QString& text) override;
    void HexAnzSet(Kanal kanal, const QString& text) override;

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
    void timKanEin_Timer();
    void timKanAus_Timer();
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

    // Controls, named as their objectName (arrays: "shaKanA0_3")
    std::array<KreAnz*, 8> shaKanE0{}, shaKanE1{}, shaKanA0{}, shaKanA1{};
    std::array<KliFla*, 8> lblKanE0{}, lblKanE1{}, lblKanA0{}, lblKanA1{};
    std::array<QLabel*, 32> lblSP{};
    std::array<QLineEdit*, 8> txtEinKan0{}, txtEinKan1{}, txtAusKan0{}, txtAusKan1{};
    QLabel *lblAnzKanE0 = nullptr, *lblAnzKanE1 = nullptr, *lblAnzKanA0 = nullptr, *lblAnzKanA1 = nullptr;
    QLabel *lblAnzKanE0D = nullptr, *lblAnzKanE1D = nullptr, *lblAnzKanA0D = nullptr, *lblAnzKanA1D = nullptr;
    QCheckBox *cheEinAut = nullptr, *cheAusAut = nullptr;
    QScrollBar *scrTimEin = nullptr, *scrTimAus = nullptr;
    QPushButton *comEinHan = nullptr, *comAusHan = nullptr;
    QPushButton *comKanEinLös = nullptr, *comkanAusLös = nullptr;
    QTimer *timKanEin = nullptr, *timKanAus = nullptr;
    QPushButton *cmdProEdi = nullptr, *cmdProSch = nullptr, *cmdProSta = nullptr;
    QMenu *Dat = nullptr, *EinSte = nullptr, *MenInf = nullptr;
    QAction *Sch = nullptr, *MenAdrParSch = nullptr, *MenProEin = nullptr, *MenKanBel = nullptr;
    QAction *MenHilPro = nullptr, *MenHarMod = nullptr, *MenAutVer = nullptr, *MenQueCod = nullptr;
    std::array<RecFor*, 4> shaRan{};  // group frames: 0 = E0, 1 = E1, 2 = A0, 3 = A1

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    void Aufbau();
    void GruAuf(int16_t gruppe);
    void RecSpaAuf();
    void MenAuf();
    void TabAuf();
    std::array<KreAnz*, 8>& AnzArr(Kanal kanal);
    const std::array<KreAnz*, 8>& AnzArr(Kanal kanal) const;
    QLabel* HexAnz(Kanal kanal) const;
    QLabel* DezAnz(Kanal kanal) const;
    void AusKli(std::array<KreAnz*, 8>& anz, int16_t Index);
    void EinKli(std::array<KreAnz*, 8>& anz, int16_t Index);
    bool FokSet(int16_t gruppe, int16_t Index);

    ProUmg& umg_;
    ModBus& bus_;
};
