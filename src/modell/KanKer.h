// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cycle thread's half of the channel model: the colours and byte
// display texts the cycles work on, the bus, the two sides' clocks. It lives
// on the model's own thread and is reached only through KanMod, which
// queues calls in and takes the changes out. What changed is written to an
// outgoing list under a short lock (never held across a port access) and
// the model's thread is woken once for it; this thread never waits for it.
#include "bus/KanAnz.h"
#include "modell/PriMx.h"

#include <QObject>
#include <QString>
#include <QEventLoop>
#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/types.h>
#include <vector>

class ModBus;
class TakGeb;
class WecSig;

enum class Seite : int16_t { Ein = 0, Aus = 1 };

// One change, as the model's thread takes it.
struct KanMel {
    enum class Art : uint8_t { Farbe, Dez, Hex, Zyk };
    Art art = Art::Farbe;
    Kanal k = Kanal::E0;
    int16_t bit = 0;
    int16_t farbe = 0;
    Seite s = Seite::Ein;
    std::array<uint8_t, 4> w{};  // E0, E1, A0, A1 after a cycle
    qint64 zeitUs = 0;
    QString text;
};

class KanKer final : public QObject, public KanAnz {
    Q_OBJECT
public:
    // Made on the cycle thread (see KanThr). wecken is called (on this
    // thread) when the outgoing list was empty and is not any more.
    KanKer(ModBus& bus, std::function<void()> wecken);
    ~KanKer() override;

    // Any other thread: runs f on this object's thread and waits until it
    // has run. Handed over under a pthread mutex, so that thread checkers
    // see the order too.
    void ausfuehren(const std::function<void()>& f);
    // Any other thread: ends the loop l (the thread's) without waiting; works
    // also before the loop has begun to run.
    void beenden(QEventLoop* l);
    // This thread: its loop, until beenden(). Where both clocks have kernel
    // timers, a bare poll over the two timers and the calls' wake-up (one
    // wake-up and no dispatcher per tick); else, or once a clock has fallen
    // back to a QTimer, Qt's event loop l.
    void laufen(QEventLoop& l);

    // Any thread: the thread runs with real-time priority (set from outside
    // through its tid), so it no longer stays awake after a call: a spin at
    // that priority would keep every normal thread off its core.
    void echtzeitSet(bool an) { echtzeit_.store(an, std::memory_order_relaxed); }

    // Everything below runs on this object's thread only, except abholen()
    // and takte().
    void uhrStarten(Seite s, int ms, qint64 erstUs);
    void uhrAnhalten(Seite s);

    void ausBitKli(Kanal k, int16_t bit);
    void einBitKli(Kanal k, int16_t bit);
    void ausWertSet(Kanal k, uint8_t wert);
    void einLoe();
    void ausLoe();
    void DatWerAnz();
    void einZyk();
    void ausZyk();
    void mitBus(const std::function<void(ModBus&)>& f) { f(bus_); }

    int16_t AnzFar(Kanal k, int16_t bit) const override;
    void AnzFarSet(Kanal k, int16_t bit, int16_t farbe) override;
    void DezAnzSet(Kanal k, const QString& text) override;
    void HexAnzSet(Kanal k, const QString& text) override;

    // Any thread: the changes since the last call, in order.
    std::vector<KanMel> abholen();
    // Any thread: timed cycles of a side that started after nachUs.
    size_t takte(Seite s, qint64 nachUs) const;

private:
    static size_t idx(Kanal k) { return static_cast<size_t>(k); }
    static bool bitOk(int16_t bit) { return bit >= 0 && bit <= 7; }
    uint8_t wert(Kanal k) const;
    void takt(Seite s);
    void abarbeiten();  // the calls waiting in ausfuehren
    void melden(KanMel m);
    void zykMel(Seite s, qint64 zeitUs);

    ModBus& bus_;
    std::function<void()> wecken_;
    std::array<std::array<int16_t, 8>, 4> far_{};
    std::array<QString, 4> dez_, hex_;
    std::array<TakGeb*, 2> geb_{};
    WecSig* auftragWec_ = nullptr;
    std::array<unsigned, 2> lauf_{};  // starts of each clock, so a tick knows it is stale

    struct Auftrag {
        const std::function<void()>* f;
        std::atomic<bool> fertig = false;
    };
    static constexpr qint64 WarUs = 30;  // how long either side looks before it sleeps
    std::atomic<bool> echtzeit_ = false;
    // The locks this thread shares with others inherit its priority.
    PriMx aufMx_;
    std::condition_variable_any aufCv_;
    std::deque<Auftrag*> auf_;
    QEventLoop* ende_ = nullptr;
    bool schluss_ = false;  // ende_ seen: the bare loop stops

    PriMx melMx_;
    std::vector<KanMel> mel_;
    mutable PriMx ratMx_;
    std::array<std::deque<qint64>, 2> zeiten_;  // timed cycles of the last second
};

// The cycle thread: makes the core on itself, runs its loop (KanKer::laufen),
// and destroys the core on itself when it ends. A standard thread rather
// than a QThread, so that starting and ending it are plain pthread calls
// that thread checkers understand.
class KanThr {
public:
    KanThr(ModBus& bus, std::function<void()> wecken);
    ~KanThr();  // ends the loop and joins the thread
    KanThr(const KanThr&) = delete;
    KanThr& operator=(const KanThr&) = delete;

    KanKer* ker() const { return ker_; }
    QThread* qthread() const { return qthr_; }
    std::thread::native_handle_type handle() { return thr_.native_handle(); }
    // The kernel's id of the thread, for its scheduling policy.
    pid_t tid() const { return tid_; }

private:
    void lauf(ModBus& bus, std::function<void()> wecken);

    std::mutex mx_;
    std::condition_variable cv_;
    KanKer* ker_ = nullptr;
    QEventLoop* schleife_ = nullptr;
    QThread* qthr_ = nullptr;
    pid_t tid_ = 0;
    std::thread thr_;
};
