// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cycle thread's half of the channel model: the colours and byte
// display texts the cycles work on, the bus, the two sides' clocks. It lives
// on the model's own thread and is reached only through KanMod, which
// queues calls in and takes the changes out. What changed is written to an
// outgoing list under a short lock (never held across a port access) and
// the model's thread is woken for it at most once a frame; this thread
// never waits for it.
#include "bus/KanAnz.h"
#include "modell/PriMx.h"

#include <QObject>
#include <QString>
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
    // One screen frame at 60 Hz: the model's thread is woken for changes
    // at most this often, and pending remote writes reach the indicators
    // at least this often.
    static constexpr qint64 BildUs = 16'667;

    // Made on the cycle thread (see KanThr). wecken is called (on this
    // thread) when changes are waiting and the model's thread last took
    // them a frame ago or more.
    KanKer(ModBus& bus, std::function<void()> wecken);
    ~KanKer() override;

    // Any other thread: runs f on this object's thread and waits until it
    // has run. Handed over under a pthread mutex, so that thread checkers
    // see the order too.
    void ausfuehren(const std::function<void()>& f);
    // Any other thread: ends the loop without waiting; works also before
    // the loop has begun to run.
    void beenden();
    // This thread: its loop, until beenden(). It sleeps on one futex with
    // an absolute time-out at the next due tick (one system call per tick
    // where nothing else happens), and callers wake it through the same
    // futex. A due tick runs before any call made after it fell due.
    void laufen();

    // Everything below runs on this object's thread only, except where
    // "any thread" is said.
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
    void EinWerAnz(int e0, int e1) override;

    // Any thread: a remote write of A0 or A1 while the output side runs.
    // Writes that come between two output cycles coalesce (the last byte
    // of a channel wins); the next output cycle takes them to the
    // indicators and the module, and the indicators show them within a
    // frame however long the interval. stossen: wake the thread for it
    // (not needed where an output tick comes within a frame anyway).
    void fernSet(Kanal k, uint8_t wert, bool stossen);
    // Any thread: the byte of a channel as a read sees it now: a pending
    // remote write, else the state after the last cycle or call (never
    // half a cycle).
    uint8_t wertLes(Kanal k) const;

    // Any thread: report every cycle (Zyk) in the outgoing list; off, a
    // cycle that changes nothing wakes nobody.
    void zykMelden(bool an) { zykAbo_.store(an, std::memory_order_relaxed); }

    // Any thread: the changes since the last call, in order.
    std::vector<KanMel> abholen();
    // Any thread: timed cycles of a side that started after nachUs.
    size_t takte(Seite s, qint64 nachUs) const;

private:
    // A side's clock: ticks on the grid ursprung + n * schritt; a tick
    // that ran late is followed by the next grid point after it, never by
    // a backlog.
    struct Uhr {
        bool an = false;
        qint64 schrittUs = 0;
        qint64 ursprungUs = 0;
        qint64 faelligUs = 0;
    };
    struct Auftrag {
        const std::function<void()>* f;
        qint64 zeitUs;
        std::atomic<bool> fertig = false;
    };

    static size_t idx(Kanal k) { return static_cast<size_t>(k); }
    static bool bitOk(int16_t bit) { return bit >= 0 && bit <= 7; }
    uint8_t wert(Kanal k) const;
    void stossen();         // any thread: wakes the loop
    bool runde();           // all that is due now; false once ended
    qint64 frist() const;   // when the next thing falls due, 0 for never
    void takt(Seite s, qint64 jetzt);
    void fernAnwenden();    // the pending remote writes onto the indicators
    void veroeffentlichen();  // the four bytes for wertLes
    void melden(KanMel m);
    void zykMel(Seite s, qint64 zeitUs);

    ModBus& bus_;
    std::function<void()> wecken_;
    std::array<std::array<int16_t, 8>, 4> far_{};
    std::array<QString, 4> dez_, hex_;
    std::array<int, 2> texWer_{-1, -1};  // the value E0's and E1's texts were made from, -1: other texts
    std::array<Uhr, 2> uhr_{};

    // The loop's futex: changed by every wake-up.
    std::atomic<uint32_t> stoss_ = 0;
    // The locks this thread shares with others inherit its priority.
    PriMx aufMx_;
    std::condition_variable_any aufCv_;
    std::deque<Auftrag*> auf_;
    bool ende_ = false;

    mutable PriMx fernMx_;
    std::array<int16_t, 2> fern_{-1, -1};  // pending byte of A0, A1, or -1
    std::atomic<bool> fernOffen_ = false;
    qint64 fernAnzUs_ = 0;  // pending writes last shown
    std::atomic<uint32_t> werte_ = 0;  // E0, E1, A0, A1 from the low byte up

    std::atomic<bool> zykAbo_ = false;
    PriMx melMx_;
    std::vector<KanMel> mel_;
    std::atomic<qint64> abgeholtUs_ = 0;  // the model's thread last took the changes
    qint64 modWecUs_ = 0;                 // wake it then (changes waiting), 0: not due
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
    QThread* qthr_ = nullptr;
    pid_t tid_ = 0;
    std::thread thr_;
};
