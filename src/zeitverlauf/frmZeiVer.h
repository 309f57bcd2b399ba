// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmZeiVer, "Zeitverlauf": all 32 channel bits over time as a logic
// analyser draws them, the timing each side actually achieves, export to
// VCD and CSV, and the fast capture of the inputs. It records from the
// channel model's per-cycle signal while it is open, and only then.
#include "recording/AbsSta.h"
#include "recording/SchAuf.h"
#include "recording/ZeiAuf.h"
#include "recording/ZeiExp.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <vector>

class KanMod;
class ModBus;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class SpePuf;
class ZeiBil;
class ZeiOrd;
struct ProUmg;

class frmZeiVer : public QWidget {
    Q_OBJECT
public:
    // The save dialog: title, filters, the filter chosen (in and out); an
    // empty result means cancelled. Tests hand in their own.
    using DatWah = std::function<QString(QWidget* eltern, const QString& titel, const QString& vorschlag,
                                         const QString& filter, QString* gewaehlt)>;

    // ord: the rows shown and their order, kept by the caller beyond the
    // window's life and updated as the user changes them.
    frmZeiVer(ProUmg& umg, KanMod& mod, ModBus& bus, ZeiOrd& ord, QWidget* parent = nullptr);
    ~frmZeiVer() override;

    void cmdPause_Click();   // "Anhalten" / "Fortsetzen"
    void cmdSchSta_Click();  // starts the fast capture
    void cmdSchAbb_Click();  // "Abbrechen"
    void cmdVcd_Click();     // "Speichern als VCD…"
    void cmdCsv_Click();     // "Speichern als CSV…"
    void cmdSr_Click();      // "Speichern für sigrok…"
    void cmdAllZei_Click();  // "Alles zeigen": the whole recording in view
    void Suchen(bool vor);   // the pattern in txtSucMus, from cursor A
    void MesAkt();           // measurements of the selected strip

    // A marker on the timeline and in the exports (a program's step, say);
    // us is the model's monotonic clock. Markers before the window opened
    // are not kept.
    void markeSetzen(MarArt art, int32_t nummer, const QString& text, qint64 us);

    const ZeiAuf& aufzeichnung() const { return auf_; }
    SchAuf& schnell() { return *sch_; }
    // The wall-clock time of a monotonic stamp.
    QDateTime wandZeit(qint64 us) const;
    // Pictures shown so far (asked for at most about 30 times a second).
    int bilder() const;

    DatWah dateiWahl;
    static constexpr int BilMs = 33;  // frame interval of the live view

    ZeiBil* bilZei = nullptr;
    QLabel *lblEinSta = nullptr, *lblAusSta = nullptr, *lblDatAb = nullptr, *lblCursor = nullptr;
    QLabel* lblSchErg = nullptr;
    QPushButton *cmdPause = nullptr, *cmdSchSta = nullptr, *cmdSchAbb = nullptr;
    QPushButton *cmdVcd = nullptr, *cmdCsv = nullptr, *cmdSr = nullptr, *cmdAllZei = nullptr, *cmdSchl = nullptr;
    QPushButton* cmdSpuAll = nullptr;  // "Alle Spuren zeigen"
    QPushButton* cmdAbZei = nullptr;   // "A–B zeigen"
    QComboBox* cboNul = nullptr;       // what the time axis counts from
    QDoubleSpinBox* spnSchDau = nullptr;
    QComboBox *cboAusl = nullptr, *cboAusBit = nullptr;
    QLineEdit* txtAusMus = nullptr;
    QSpinBox* spnAusVor = nullptr;
    QDoubleSpinBox* spnAusWar = nullptr;
    QScrollArea* rolZei = nullptr;
    QLineEdit* txtSucMus = nullptr;
    QPushButton *cmdSucZur = nullptr, *cmdSucVor = nullptr, *cmdFlaZur = nullptr, *cmdFlaVor = nullptr;
    QLabel* lblMes = nullptr;
    QLabel* lblMesTab = nullptr;
    QTableWidget* tabMes = nullptr;  // the measurement table
    QProgressBar* prgSch = nullptr;

signals:
    // The fast capture holds the port: other windows should not start cycles.
    void busBelegt(bool belegt);

private:
    void Aufbau();
    void MarAuf();
    void MesTabAuf();
    void MesTabUm(int bit);
    void MesTabAkt();
    void MarNeu();
    void MarWeg();
    void MarSpr(bool vor);
    qint64 MarOrt() const;
    void Takt();
    void KopAkt();
    void CurAkt();
    void SchFer(const SchErg& erg);
    void SchKno();
    void AusKno();
    bool Speichern(const QString& titel, const QString& endung, const QStringList& filter,
                   const std::function<bool(int filter, const ExpAus& aus)>& inhalt,
                   const std::function<bool(int filter, SpePuf& aus)>& roh = {});

    ProUmg& umg_;
    KanMod& mod_;
    ZeiOrd& ord_;
    ZeiAuf auf_;
    BitNam nam_;
    SchAuf* sch_;
    QTimer* takt_;
    QDateTime wandAb_;
    qint64 monAb_;
    uint64_t stand_ = 0;
    int leer_ = 0;       // frame ticks since the last paint
    QString ordner_;     // where the last export went
    // The last fast capture: its range and rate, for the sigrok export.
    qint64 schAb_ = 0, schBis_ = 0;
    double schRate_ = 0;
    // A note of the last search ("Muster … nicht gefunden."): it stands in
    // the measurement line until the user does the next thing there.
    QString mesHin_;
    int marNum_ = 0;  // the number of the user's last marker
    std::vector<int> mesBits_;  // the strips in the measurement table, in its order
    uint64_t mesStand_ = 0;     // what the table last showed
};
