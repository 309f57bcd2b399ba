// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock a program runs on: the time now and one wake-up at a given
// time. Handed in, so tests drive the runner with a clock of their own.
// The real one is the monotonic clock the operating sides' timers use,
// with a one-shot kernel timer (timerfd) for the wake-up.
#include <QObject>

#include <functional>

class QSocketNotifier;
class QTimer;

class AblUhr {
public:
    virtual ~AblUhr() = default;
    // Monotonic time in microseconds.
    virtual qint64 jetztUs() const = 0;
    // One wake-up at us (at once if it has passed); replaces the last one.
    virtual void weckenUm(qint64 us) = 0;
    // No wake-up.
    virtual void ruhen() = 0;
    void weckerSet(std::function<void()> f) { wecker_ = std::move(f); }
    // The clock of the model's cycle time stamps: a step then counts from
    // the stamp of its output cycle, else from the time now.
    virtual bool modellZeit() const { return false; }

protected:
    void wecken()
    {
        if (wecker_)
            wecker_();
    }

private:
    std::function<void()> wecker_;
};

class AblUhrMon final : public QObject, public AblUhr {
    Q_OBJECT
public:
    explicit AblUhrMon(QObject* parent = nullptr);
    ~AblUhrMon() override;
    qint64 jetztUs() const override;
    void weckenUm(qint64 us) override;
    void ruhen() override;
    bool modellZeit() const override { return true; }
    bool kernel() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    QSocketNotifier* not_ = nullptr;
    QTimer* tim_ = nullptr;  // where the system has no timerfd
};
