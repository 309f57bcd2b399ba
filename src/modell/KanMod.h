// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel model: the state of the four channels E0, E1, A0, A1 (32 bit
// colours, the byte display texts, 32 names) and the two operating sides.
// It runs the cycles over the bus and is the only thing that changes channel
// state; the channel window, remote control, the recorder and the wiring
// test are views of it. No widgets here.
//
// Threads. The bus, the two sides' clocks and every cycle run on a thread
// of the model's own (the cycle thread), so no paint, dialog or flood of
// requests on the program's thread can hold up a tick. The rules:
// - KanMod itself belongs to the thread that created it (the model's
//   thread); call it, and its sides ein()/aus(), from there only. Signals
//   come on that thread too.
// - A call that changes channel state or runs a cycle is carried out on the
//   cycle thread while the caller waits for it (a few microseconds; one
//   cycle at most), and every change it made has been signalled and can be
//   read here when it returns. So a click lands before the next cycle, a
//   manual output cycle has run, and a pause or stop has taken effect when
//   it returns: no timed cycle starts after it. Ticks come first: a call
//   made after a tick fell due waits for that tick.
// - Remote writes while the output side runs cost no call: they coalesce
//   until its next tick (the last byte wins). Reads of the bytes (wert)
//   take the cycle thread's latest state, or a pending remote write,
//   without a call and without taking the changes.
// - Timed cycles report what they changed through a list that the model's
//   thread takes in order; the cycle thread never waits for the model's
//   thread. The model's thread is woken for it at most once a screen frame
//   (BildUs), and not at all while nothing changed, so views repaint at
//   frame rate however fast the cycles run. A frame's changes are
//   signalled once per bit and display (the state at its end); every cycle
//   is reported (zykGelaufen), in order, while anything listens to it.
// - No lock is held across a port access; the one lock on the list of
//   changes is held only to append to it or to take it.
// - Nothing but the cycle thread touches the bus while the model exists;
//   a fast capture borrows the port through mitBus().
#include "modell/BetSei.h"
#include "modell/EchZei.h"
#include "modell/KanKer.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class ModBus;
class QThread;
class WecSig;

class KanMod : public QObject {
    Q_OBJECT
public:
    // One screen frame at 60 Hz: timed cycles' changes reach the model's
    // thread at most this often.
    static constexpr qint64 BildUs = KanKer::BildUs;

    explicit KanMod(ModBus& bus, QObject* parent = nullptr);
    ~KanMod() override;  // stops both sides and the cycle thread

    // Palette index of a bit: FarWei (0), FarBla (1) or FarRot (1, marked).
    int16_t farbe(Kanal k, int16_t bit) const;
    // The byte of a channel: bit i set where indicator i is not white.
    uint8_t wert(Kanal k) const;
    // Texts of the byte displays, as last refreshed: "0" and "00" until the
    // first refresh, then the decimal with its leading blank and two hex digits.
    QString dezTex(Kanal k) const
    {
        frisch();
        return dez_[idx(k)];
    }
    QString hexTex(Kanal k) const
    {
        frisch();
        return hex_[idx(k)];
    }

    QString name(Kanal k, int16_t bit) const;
    void nameSet(Kanal k, int16_t bit, const QString& name);

    // What a user does. Bits outside 0..7 and clicks on the wrong side are
    // ignored.
    void ausBitKli(Kanal k, int16_t bit);    // A0/A1 bit: blue <-> white
    void einBitKli(Kanal k, int16_t bit);    // E0/E1 bit: read bits cleared, then red <-> white
    void ausWertSet(Kanal k, uint8_t wert);  // A0/A1 indicators from a byte (remote, wiring test)
    void einLoe();                           // input side "Löschen"
    void ausLoe();                           // output side "Löschen"
    void einZyk();                           // one input cycle over the bus
    void ausZyk();                           // one output cycle over the bus
    // Rewrites the eight display texts from the colours.
    void DatWerAnz();

    // Remote control (Modbus, MQTT, program runner) goes through these, so
    // every remote path means the same.
    //
    // Busy: a wiring test owns the outputs. Nestable; the run that takes the
    // port calls belegen() and freigeben() once each.
    bool belegt() const { return bel_ > 0; }
    void belegen();
    void freigeben();
    // A remote write of A0 or A1: refused (false, nothing changes) while
    // busy or for an input channel. Otherwise the indicators take the byte
    // and the module gets it: handed to the diversion if one is set, else one
    // output cycle unless the output side runs automatically (it sends the
    // byte at its next tick; writes until then coalesce, and wert() reads
    // the byte written at once).
    bool ausFernSet(Kanal k, uint8_t wert);
    // Both outputs at once, as one remote write: one output cycle sends
    // them together (the safe state, a write that covers A0 and A1).
    bool ausFernBeide(uint8_t a0, uint8_t a1);
    // While the port is lent to a thread of its own (fast capture), remote
    // writes go to f instead of an output cycle; f is called on the model's
    // thread, must be safe against the borrower's thread. An empty function
    // ends the diversion.
    void ausUmleiten(std::function<void(Kanal, uint8_t)> f);
    bool umgeleitet() const { return static_cast<bool>(umL_); }
    // The same borrower's inputs: while set, wert() of E0 and E1 asks f
    // first (true: it gave the value), so reads answer the borrower's
    // latest samples rather than the last cycle's. Called on the model's
    // thread; an empty function ends it.
    void einQuelleSet(std::function<bool(Kanal, uint8_t&)> f) { einQ_ = std::move(f); }
    // A remote read of the inputs: one input cycle, as "Handbetrieb" would,
    // unless the input side runs automatically or the port is busy or lent;
    // then the values last read stay.
    void einFernLes();

    // For lending the port to a thread of its own (fast capture): f runs on
    // the cycle thread with the bus, while the caller waits, e.g. to set
    // ModBus::verliehen and hand over the nibbles last sent. Both sides
    // should be paused first. Nothing else may use the bus.
    void mitBus(const std::function<void(ModBus&)>& f);

    BetSei& ein() { return ein_; }
    BetSei& aus() { return aus_; }
    const BetSei& ein() const { return ein_; }
    const BetSei& aus() const { return aus_; }
    BetSei& seite(Seite s) { return s == Seite::Ein ? ein_ : aus_; }

    // The colour set directly, as the cycles do (kept for the window's
    // routine of that name).
    int16_t AnzFar(Kanal k, int16_t bit) const { return farbe(k, bit); }
    void AnzFarSet(Kanal k, int16_t bit, int16_t farbe);

    // The cycle thread (for tests and the priority request).
    QThread* zyklusThread() const { return thr_->qthread(); }
    // Its native handle and kernel id, for the scheduling policy.
    std::thread::native_handle_type zyklusHandle() { return thr_->handle(); }
    pid_t zyklusTid() const { return thr_->tid(); }
    // Asks for real-time priority for the cycle thread (see EchZei.h):
    // directly, else through rtkit (called with the thread's tid and the
    // priority; empty when granted, else why not), unless aus.
    EchErg echtzeit(bool aus, const std::function<QString(pid_t, int)>& rtkit);

signals:
    void farbeGeaendert(Kanal k, int16_t bit, int16_t farbe);
    void anzeigeGeaendert(Kanal k);  // a display text changed
    void nameGeaendert(Kanal k, int16_t bit);
    // After every cycle (manual or timed): the four bytes and a monotonic
    // time stamp in microseconds taken when the cycle started.
    void zykGelaufen(Seite s, uint8_t e0, uint8_t e1, uint8_t a0, uint8_t a1, qint64 zeitUs);
    void belegtGeaendert(bool belegt);

private:
    static size_t idx(Kanal k) { return static_cast<size_t>(k); }
    static bool bitOk(int16_t bit) { return bit >= 0 && bit <= 7; }
    // Runs f on the cycle thread and waits for it; then takes the changes.
    void aufZyklus(const std::function<void()>& f);
    // Takes the changes of the cycle thread and signals them, in order.
    void abholen();
    // Inside a batch's signals the state is that batch's: nothing to take.
    void frisch() const
    {
        if (!imAbholen_)
            const_cast<KanMod*>(this)->abholen();
    }
    BetUhr uhr(Seite s);
    // Cycles are reported by the cycle thread only while someone listens.
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

    WecSig* wec_;  // the cycle thread's wake-up for abholen
    std::unique_ptr<KanThr> thr_;
    KanKer* ker_ = nullptr;
    std::array<std::array<int16_t, 8>, 4> far_{};
    std::array<std::array<QString, 8>, 4> nam_{};
    std::array<QString, 4> dez_, hex_;
    std::deque<KanMel> offen_;  // taken, not yet signalled
    bool imAbholen_ = false;
    std::atomic<bool> zykPruefen_ = false;  // a listener went: ask at the next take
    BetSei ein_;
    BetSei aus_;
    int bel_ = 0;
    std::function<void(Kanal, uint8_t)> umL_;
    std::function<bool(Kanal, uint8_t&)> einQ_;
};
