// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "Ablaufprogramm" (menu "Extras"): the step table with the 16
// outputs of each step as three-state cells, the transition, the sequel
// and a comment; editing with undo and redo; loading, saving and the
// shipped examples; start, single step, pause and stop of the runner with
// the running step highlighted and its elapsed time.
#include "programm/AblPro.h"

#include <QWidget>

#include <functional>

class AblLau;
class AblPla;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QUndoStack;
struct ProUmg;
enum class AblZus : uint16_t;

class frmAblPro : public QWidget {
    Q_OBJECT
public:
    // The file dialog: title, start folder or file, filter, whether it
    // saves; an empty result means cancelled. Tests hand in their own.
    using DatWah = std::function<QString(QWidget* eltern, const QString& titel, const QString& start,
                                         const QString& filter, bool speichern)>;

    frmAblPro(ProUmg& umg, AblLau& lau, QWidget* parent = nullptr);
    ~frmAblPro() override;

    // Columns of the step table.
    static constexpr int SpNr = 0, SpZeit = 1, SpAus = 2, SpUeb = 18, SpFol = 19, SpKom = 20, SpAkt = 21, SpAnz = 22;
    // The folder of the shipped examples: beside the program, else installed.
    static QString BeiVer(const QString& proVer);
    // The output bit of a column (bit i: A0.i for i < 8, else A1.(i-8)) and its name "A0.7".
    static uint16_t BitVon(int spalte);
    static QString BitNam(int spalte);
    // The file dialog of the system.
    static QString StdWah(QWidget* eltern, const QString& titel, const QString& start, const QString& filter,
                          bool speichern);
    static const QString Filter;

    // The commands of the menus and buttons.
    void Neu();
    void Oeffnen();                      // "Öffnen…"
    bool Laden(const QString& pfad);     // a program file; false and a message when it is no good
    bool BeispielLaden(const QString& pfad);  // as Laden, but saving asks for a name
    bool Speichern();
    bool SpeichernUnter();
    void SchEin();   // insert a step before the current one (after the last when none)
    void SchAnh();   // append a step after the last
    void SchLoe();   // delete the current step
    void SchDup();   // duplicate the current step
    void SchHoc();   // move it up
    void SchRun();   // move it down
    void AusWec(int schritt, int bit);  // output cell: unchanged -> 1 -> 0 -> unchanged
    void HalWec();   // breakpoint on the current step
    void PlaExp(bool pdf);  // the chart as an SVG or PDF file
    void PlaDru();          // the chart printed
    void cmdSta_Click();
    void cmdSch_Click();
    void cmdPau_Click();
    void cmdSto_Click();

    const AblPro& programm() const { return pro_; }
    QString pfad() const { return pfad_; }
    void pfadSet(const QString& pfad);  // the file the runner's program came from
    bool geaendert() const;
    QUndoStack& rueckgaengig() { return *undo_; }

    DatWah dateiWahl;

    QTableWidget* tabSch = nullptr;
    QLineEdit* txtSic = nullptr;
    QLabel *lblDat = nullptr, *lblZus = nullptr;
    QPushButton *cmdSta = nullptr, *cmdSch = nullptr, *cmdPau = nullptr, *cmdSto = nullptr, *cmdHal = nullptr;
    QPushButton *cmdEin = nullptr, *cmdAnh = nullptr, *cmdLoe = nullptr, *cmdDup = nullptr, *cmdHoc = nullptr, *cmdRun = nullptr;
    QPushButton *cmdUnd = nullptr, *cmdRed = nullptr;
    QMenu* MenBei = nullptr;  // the examples
    AblPla* plaAbl = nullptr;  // the chart

    // Sets the program without an undo step (the undo commands use it).
    void programmSetzen(const AblPro& p);

signals:
    // The file of the program shown changed (empty: none, e.g. new or an example).
    void pfadGeaendert(const QString& pfad);

protected:
    void closeEvent(QCloseEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void Aufbau();
    QMenu* MenAuf();
    void aendern(const AblPro& neu, const QString& was);
    void TabAuf();
    void ZeiAkt();
    void Zustand(AblZus z);
    void FreAkt();
    void ZelAen(QTableWidgetItem* it);
    void SicAen();
    bool Verwerfen();  // unsaved changes: asks; true when they may go
    bool Schreiben(const QString& pfad);
    void DatMer(const QByteArray& inhalt);  // what the file held when read or written
    void Bereit();  // hands the program to the runner
    int akt() const;  // the current step's index, -1 when none
    AblSch NeuSch() const;  // a new step: after 1 s on to the next
    void Melden(const QString& text);
    void Ansagen(const QString& text);  // said politely by a screen reader

    ProUmg& umg_;
    AblLau& lau_;
    AblPro pro_;
    QString pfad_;
    QString pfadGem_;  // the file last reported by pfadGeaendert
    QByteArray datHas_;  // hash of the file's bytes as last read or written; empty: none
    QUndoStack* undo_;
    QTimer* zeit_;
    QTimer* bild_ = nullptr;  // the next frame's refresh after steps
    bool aufbau_ = false;
    QLabel* lblAns_ = nullptr;    // the line a screen reader announces
    QTimer* ans_ = nullptr;       // announcements at most once a second
    QString ansOff_;              // the announcement waiting for it
    int ansSch_ = -1;             // the step last announced
    AblZus zusVor_{};             // the runner's state as last shown
    QAction *actSta_ = nullptr, *actSch_ = nullptr, *actPau_ = nullptr, *actSto_ = nullptr, *actHal_ = nullptr;
    QList<QAction*> bearbeiten_;  // usable only while no program runs
};
