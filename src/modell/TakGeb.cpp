// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/TakGeb.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <ctime>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace {

timespec ZeiSpe(qint64 us)
{
    timespec t{};
    t.tv_sec = static_cast<time_t>(us / 1000000);
    t.tv_nsec = static_cast<long>((us % 1000000) * 1000);
    return t;
}

}  // namespace

TakGeb::TakGeb(std::function<void()> takt, QObject* parent) : QObject(parent), takt_(std::move(takt))
{
#ifdef __linux__
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        not_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        not_->setEnabled(false);
        connect(not_, &QSocketNotifier::activated, this, &TakGeb::wecken);
        return;
    }
#endif
    ErsatzAnlegen();
}

void TakGeb::ErsatzAnlegen()
{
    tim_ = new QTimer(this);
    tim_->setTimerType(Qt::PreciseTimer);
    connect(tim_, &QTimer::timeout, this, [this] {
        if (aktiv_)
            takt_();
    });
}

TakGeb::~TakGeb()
{
#ifdef __linux__
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

qint64 TakGeb::JetztUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

qint64 TakGeb::Raster(qint64 frueh, int ms, int anderMs, qint64 anderUs)
{
    if (ms <= 0 || anderMs <= 0 || (ms % anderMs != 0 && anderMs % ms != 0))
        return frueh;
    // The finer of the two grids holds every tick of both clocks.
    const qint64 schritt = 1000LL * std::min(ms, anderMs);
    const qint64 abstand = frueh - anderUs;
    qint64 n = abstand / schritt;
    if (abstand > n * schritt)
        ++n;
    return anderUs + n * schritt;
}

void TakGeb::starten(int ms, qint64 erstUs)
{
    ms_ = std::max(1, ms);
    ursprungUs_ = erstUs;
    aktiv_ = true;
#ifdef __linux__
    if (fd_ >= 0) {
        itimerspec zeit{};
        zeit.it_interval = ZeiSpe(1000LL * ms_);
        zeit.it_value = ZeiSpe(erstUs);
        if (timerfd_settime(fd_, TFD_TIMER_ABSTIME, &zeit, nullptr) == 0) {
            not_->setEnabled(true);
            return;
        }
        // A kernel that refuses the timer: run as the QTimer does.
        ::close(fd_);
        fd_ = -1;
        delete not_;
        not_ = nullptr;
        ErsatzAnlegen();
    }
#endif
    tim_->start(ms_);
}

void TakGeb::anhalten()
{
    aktiv_ = false;
#ifdef __linux__
    if (fd_ >= 0) {
        const itimerspec aus{};
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &aus, nullptr);
        not_->setEnabled(false);
        // An expiration already counted is dropped with the reading.
        uint64_t n = 0;
        [[maybe_unused]] const ssize_t r = ::read(fd_, &n, sizeof n);
        return;
    }
#endif
    tim_->stop();
}

void TakGeb::wecken()
{
#ifdef __linux__
    // However many expirations the count says, one tick runs.
    uint64_t n = 0;
    if (::read(fd_, &n, sizeof n) != static_cast<ssize_t>(sizeof n) || n == 0 || !aktiv_)
        return;
    takt_();
#endif
}
