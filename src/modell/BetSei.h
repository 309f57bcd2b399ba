// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One operating side of the channels, the input side or the output side:
// manual operation (one cycle per press of its button) or automatic
// operation (one cycle every interval). Its state is kept here explicitly;
// the button caption and which controls are usable derive from it.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

// The side's clock as the side drives it. The clock itself runs elsewhere
// (on the model's cycle thread); these reach it.
struct BetUhr {
    std::function<void(int ms, qint64 erstUs)> starten;  // first tick at erstUs, then every ms
    std::function<void()> anhalten;                      // no tick starts after it returns
    std::function<size_t(qint64 nachUs)> takte;          // timed cycles begun after nachUs
};

class BetSei : public QObject {
    Q_OBJECT
public:
    enum class Zustand { Hand, Bereit, Lauf };  // manual / automatic ready / running

    static constexpr int16_t IntMin = 1;
    static constexpr int16_t IntMax = 6000;

    // zyklus runs one cycle of the side (manual operation); uhr its clock.
    BetSei(std::function<void()> zyklus, BetUhr uhr, QObject* parent = nullptr);
    ~BetSei() override;

    Zustand zustand() const;
    bool laeuft() const { return laeuft_; }

    // The value of the "Automatik" check box: 0 cleared, 1 ticked, 2 greyed
    // (only a settings file sets it). Anything else is refused (false); an
    // accepted value stops a running side first.
    int16_t autWert() const { return autWert_; }
    bool autWertSet(int16_t wert);

    // The interval set on the scroll bar, 1..6000 ms. intervallSet is for
    // restored settings and remote control: it refuses values outside the
    // range and stops a running side first. intervallWaehlen is the user
    // moving the scroll bar: a running side keeps the interval it runs with.
    int16_t intervall() const { return intervall_; }
    bool intervallSet(int16_t ms);
    bool intervallWaehlen(int16_t ms);
    // The interval the timer runs with: taken from intervall() at every
    // press of "Start" and "Stop".
    int taktIntervall() const { return taktIntervall_; }

    QString knopfText() const;  // "Handbetrieb" / "Start" / "Stop"
    bool autFrei() const { return !laeuft_; }  // check box usable
    bool loeFrei() const { return !laeuft_; }  // the side's "Löschen" usable

    // The side's button: one cycle now, or start / stop of the automatic
    // operation with the interval taken from the scroll bar.
    void knopf();
    // Start / stop without taking the interval.
    void staSto();
    // Ends a running side, as closing its window does (state Bereit).
    void stoppen();

    // For additions that need the bus alone for a while (wiring test, fast
    // capture): the timer rests while paused, state and caption stay; the
    // last fortsetzen lets a running side tick again, the first tick one
    // interval later. Pauses nest. Manual cycles are not affected.
    void pausieren();
    void fortsetzen();
    bool pausiert() const { return pause_ > 0; }

    // Timed cycles per second achieved over the last second (or since the
    // start, when that was less than a second ago); 0 when not running.
    double zykProSek() const;

    // The other side of the same channels. Where both run and one interval
    // is a multiple of the other, they tick on one grid, so the program
    // wakes once for both.
    void partnerSet(const BetSei* partner) { partner_ = partner; }
    // The clock's grid while it runs: interval (ms) and origin (µs).
    bool uhrAktiv() const { return uhrAn_; }
    int uhrIntervall() const { return uhrMs_; }
    qint64 uhrUrsprungUs() const { return uhrUrUs_; }

signals:
    void zustandGeaendert();

private:
    void timerSetzen();

    std::function<void()> zyklus_;
    BetUhr uhr_;
    bool uhrAn_ = false;
    int uhrMs_ = 0;
    qint64 uhrUrUs_ = 0;
    const BetSei* partner_ = nullptr;
    bool laeuft_ = false;
    int16_t autWert_ = 0;
    int16_t intervall_ = 1;
    int taktIntervall_ = 1;
    int pause_ = 0;
    qint64 startUs_ = 0;
};
