// SPDX-License-Identifier: GPL-3.0-or-later
#include "programm/AblUhr.h"

#include "modell/TakGeb.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

AblUhrMon::AblUhrMon(QObject* parent) : QObject(parent)
{
#ifdef __linux__
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        not_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        not_->setEnabled(false);
        connect(not_, &QSocketNotifier::activated, this, [this] {
            uint64_t n = 0;
            if (::read(fd_, &n, sizeof n) != sizeof n)
                return;  // disarmed since it woke the loop
            not_->setEnabled(false);
            wecken();
        });
        return;
    }
#endif
    tim_ = new QTimer(this);
    tim_->setSingleShot(true);
    tim_->setTimerType(Qt::PreciseTimer);
    connect(tim_, &QTimer::timeout, this, [this] { wecken(); });
}

AblUhrMon::~AblUhrMon()
{
#ifdef __linux__
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

qint64 AblUhrMon::jetztUs() const
{
    // The clock of the sides' timers and of the cycle time stamps.
    return TakGeb::JetztUs();
}

void AblUhrMon::weckenUm(qint64 us)
{
#ifdef __linux__
    if (fd_ >= 0) {
        // An absolute time: a wake-up that is due already fires at once,
        // and a late start does not shift the plan.
        const qint64 z = std::max<qint64>(us, 1);
        itimerspec t{};
        t.it_value.tv_sec = static_cast<time_t>(z / 1000000);
        t.it_value.tv_nsec = static_cast<long>((z % 1000000) * 1000);
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &t, nullptr);
        not_->setEnabled(true);
        return;
    }
#endif
    const qint64 rest = us - jetztUs();
    tim_->start(int(std::clamp<qint64>((rest + 999) / 1000, 0, 24LL * 3600 * 1000)));
}

void AblUhrMon::ruhen()
{
#ifdef __linux__
    if (fd_ >= 0) {
        const itimerspec aus{};
        timerfd_settime(fd_, 0, &aus, nullptr);
        not_->setEnabled(false);
        return;
    }
#endif
    tim_->stop();
}
