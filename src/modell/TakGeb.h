// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock of one operating side: a periodic kernel timer (timerfd) whose
// wake-up runs the side's tick itself, so a tick costs one wake-up and one
// read. The timer keeps its own schedule: a tick that falls due while a
// cycle runs comes right after it, and a wake-up that finds several
// expirations (the program was held up) runs one tick, never a backlog.
// Where the system has no timerfd a precise QTimer stands in.
#include <QObject>

#include <functional>

class QSocketNotifier;
class QTimer;

class TakGeb : public QObject {
    Q_OBJECT
public:
    TakGeb(std::function<void()> takt, QObject* parent = nullptr);
    ~TakGeb() override;

    // Ticks every ms milliseconds from erstUs on (monotonic clock, in µs;
    // see JetztUs), the first tick at erstUs itself.
    void starten(int ms, qint64 erstUs);
    void anhalten();
    bool aktiv() const { return aktiv_; }
    // The kernel timer is in use (else the QTimer that stands in).
    bool kernel() const { return fd_ >= 0; }
    int intervall() const { return ms_; }
    // When the first tick was due: the origin of this clock's grid.
    qint64 ursprungUs() const { return ursprungUs_; }

    // The monotonic clock the timers run on, in µs.
    static qint64 JetztUs();
    // The first tick of a clock with interval ms, due no earlier than frueh,
    // on the grid of another running clock (interval anderMs, origin
    // anderUs) where one interval is a multiple of the other, so both wake
    // together; elsewhere frueh itself.
    static qint64 Raster(qint64 frueh, int ms, int anderMs, qint64 anderUs);

    // For a loop of its own instead of Qt's: the kernel timer's descriptor
    // (see kernel()), and what to run when it is readable (one tick).
    int fd() const { return fd_; }
    void wecken();

private:
    void ErsatzAnlegen();  // the QTimer that stands in for the kernel timer

    std::function<void()> takt_;
    int fd_ = -1;
    QSocketNotifier* not_ = nullptr;
    QTimer* tim_ = nullptr;
    bool aktiv_ = false;
    int ms_ = 0;
    qint64 ursprungUs_ = 0;
};
