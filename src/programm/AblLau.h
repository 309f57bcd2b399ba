// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The runner of a sequence program on the channel model, without widgets.
// A step's outputs go to the module as a remote write does, and its time
// counts from the output cycle that carried them, so no step is shorter
// than its time; a late step is reported, not made up by the next. A
// condition is tested on the input cycles: the input side's own while it
// runs automatically, else one every millisecond; times come from the
// clock handed in. Stop, abort, an error and the end apply the safe state.
#include "programm/AblPro.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class AblKet;
class AblUhr;
class KanMod;
enum class Seite : int16_t;

// The numbers are the state as Modbus input register 5 reports it.
enum class AblZus : uint16_t { Gestoppt = 0, Laeuft = 1, Pausiert = 2, Wartet = 3, Beendet = 4, Fehler = 5 };
QString AblZusTex(AblZus z);  // "gestoppt", "läuft", …

class AblLau : public QObject {
    Q_OBJECT
public:
    AblLau(KanMod& mod, AblUhr& uhr, QObject* parent = nullptr);
    ~AblLau() override;

    // A new program: a running one is stopped first (safe state of the old
    // one); breakpoints are cleared.
    void programmSet(const AblPro& p);
    const AblPro& programm() const { return pro_; }

    AblZus zustand() const { return zus_; }
    bool aktiv() const { return zus_ == AblZus::Laeuft || zus_ == AblZus::Pausiert || zus_ == AblZus::Wartet; }
    // The current step, 1-based; 0 when none (stopped, before the start).
    // In a step chain: the lowest active step.
    int schritt() const;
    // Whether step nr is active (in a step chain, several are).
    bool schrittAktiv(int nr) const;
    // Whether way t out of step nr holds now (version 1: 0 the transition,
    // 1 its timeout), and in a step chain the
    // program's variables as a line ("Runden=3, Fertig=1").
    bool uebGilt(int nr, int t) const;
    QString variablenTex() const;
    // The channel names as symbols of a step chain: the name with "_" for
    // blanks stands for its bit (kanal*8 + bit, E0 = 0 … A1 = 3).
    AblNamBit namen() const;
    // Time spent in the current step's transition, pauses not counted.
    qint64 schrittUs() const;
    qint64 schrittUsVon(int nr) const;  // the same for step nr (in a step chain, each active one)
    QString fehlerTex() const { return fehler_; }
    // Lateness of this run: how much later than planned the last step's
    // outputs reached the module, the most, and how many steps were later
    // than VerspGrenzeUs.
    static constexpr qint64 VerspGrenzeUs = 1000;
    qint64 verspaetungUs() const { return verspUs_; }
    qint64 verspaetungMaxUs() const { return verspMaxUs_; }
    qint64 verspaetet() const { return verspAnz_; }
    // Why the last single step stayed where it was; empty once it moves on.
    QString hinweisTex() const { return hinweis_; }

    // From stopped, ended or error: step 1. While paused: go on. False with
    // a German reason when the program cannot run.
    bool starten(QString* grund = nullptr);
    void anhalten();                // stop: safe state
    void pausieren();
    void fortsetzen();
    void pauseWechseln();           // Modbus command 4
    // Single step: the current step's action, then halt before its
    // transition; once halted there, on by the path the transition takes
    // with the inputs as they are (a time counts as run out; a condition
    // that does not hold takes the timeout path, or the step waits on).
    bool einzel(QString* grund = nullptr);

    void haltSet(int nr, bool an);  // breakpoints: halt on arrival at step nr, before its action
    bool halt(int nr) const { return halt_.count(nr) > 0; }
    const std::set<int>& haltePunkte() const { return halt_; }

signals:
    void zustandGeaendert(AblZus z);
    // A step began (its outputs reached the module or, at a breakpoint, its
    // action is due); zeitUs on the monotonic clock: the start of the output
    // cycle that carried the step's outputs (the time its time counts from).
    void schrittBegonnen(int nr, qint64 zeitUs);

private:
    enum class Phase { VorAktion, Uebergang };
    void zusSet(AblZus z);
    void wecken();
    void probe(uint8_t e0, uint8_t e1, qint64 zeitUs);
    void einZyklus(Seite s, uint8_t e0, uint8_t e1, uint8_t a0, uint8_t a1, qint64 zeitUs);
    bool ankommen(int idx, qint64 zeitUs, bool halten);
    bool aktion(qint64 planUs);
    void anker(qint64 zeitUs);
    bool ausgeben(uint8_t a0, uint8_t a1, uint16_t maske);
    void marke(qint64 zeitUs);
    void uebergangBeginnen(qint64 zeitUs);
    void weiter(bool zeitAus, qint64 zeitUs, bool halten);
    void planen();
    void sicher();
    void fehlerSet(const QString& text);
    bool pruefen(QString* grund) const;
    void neuLauf();
    void ketStarten();
    bool ketAusgeben(qint64 planUs);
    void ketHalten();
    void ketScan(qint64 us, uint8_t e0, uint8_t e1, bool einzel = false);
    void ketWecken();
    void ketPlanen();
    bool einzelWeiter(qint64 jetzt);
    const AblSch& akt() const { return pro_.schritte[size_t(idx_)]; }

    KanMod& mod_;
    AblUhr& uhr_;
    AblPro pro_;
    AblZus zus_ = AblZus::Gestoppt;
    Phase phase_ = Phase::VorAktion;
    int idx_ = 0;
    qint64 anfUs_ = 0;       // start of the current transition
    qint64 faelligUs_ = 0;   // end of its time or timeout
    qint64 probeUs_ = 0;     // next input sample while polling
    qint64 pauseUs_ = 0;     // start of the pause
    bool mitFrist_ = false;  // faelligUs_ counts
    bool ersteProbe_ = false;  // no sample taken yet in this transition
    uint8_t e0Vor_ = 0, e1Vor_ = 0;
    qint64 planUs_ = 0;        // when the current step was due
    qint64 stempelUs_ = -1;    // its output cycle, while its action runs
    bool inAktion_ = false;
    uint8_t sollA0_ = 0, sollA1_ = 0;  // the bytes the step writes
    qint64 verspUs_ = 0, verspMaxUs_ = 0, verspAnz_ = 0;
    std::vector<int> rest_;  // loop passes still to come, per step; -1 not in the loop
    std::vector<std::pair<int, int>> schleifen_;  // each loop's block: first and last index
    std::set<int> halt_;
    std::unique_ptr<AblKet> ket_;
    bool gescannt_ = false;  // a scan ran since the flag was cleared  // the step chain of a version 2 program while it runs
    QString fehler_;
    QString hinweis_;
};
