// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program object: owns the program-wide variables, the port backend and
// the bus, builds the windows and connects the channel window's menus,
// buttons and activation to the commands of the other subsystems.
#include "app/PorWah.h"
#include "channels/frmKanalSteu.h"
#include "shared/ProUmg.h"
#include "sim/frmModSim.h"
#include "zeitverlauf/ZeiOrd.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AblLau;
class AblUhrMon;
class EinSteKom;
class KanMod;
class ModBus;
class QMenu;

class ProObj : public QObject {
    Q_OBJECT
public:
    // mel shows every message box of the program; it outlives the object.
    ProObj(PorWahl wahl, MelPra& mel, QObject* parent = nullptr);
    ~ProObj() override;

    // The start screen first; it opens the channel window after six seconds.
    void starten();
    // Opens the channel window at once (and the module simulator beside it).
    void KanSteuZeigen();

    // A note shown once when the channel window is up (after the port's).
    void hinweisAnh(const QString& text);

    frmKanalSteu* kanSteu() const { return kan_; }
    // The channel model: there from construction on, with or without a window.
    KanMod& modell() { return *mod_; }
    ModBus& bus() { return *bus_; }
    // The sequence program runner: there from construction on, like the model.
    AblLau& ablauf() { return *lau_; }
    // The file of the program given at start (--programm), shown in its window.
    void ablaufPfadSet(const QString& pfad) { ablPfa_ = pfad; }
    ProUmg& umg() { return umg_; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void verbinden();
    void SimZeigen();
    void SimSetzen();
    QMenu* MenExt();

    PorWahl wahl_;
    ProUmg umg_;
    std::unique_ptr<ModBus> bus_;
    std::unique_ptr<KanMod> mod_;
    // After the model: the runner goes first and leaves the safe state.
    std::unique_ptr<AblUhrMon> uhr_;
    std::unique_ptr<AblLau> lau_;
    QString ablPfa_;
    QPointer<frmKanalSteu> kan_;
    std::unique_ptr<EinSteKom> kom_;
    QPointer<frmModSim> sim_;
    ZeiOrd zeiOrd_;  // the Zeitverlauf's rows, kept while the program runs
};
