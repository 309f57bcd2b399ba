#include "modell/TakWec.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

TakWec::TakWec(QTimer* tim) : QObject(tim), tim_(tim)
{
#ifdef __linux__
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        not_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        not_->setEnabled(false);
        connect(not_, &QSocketNotifier::activated, this, &TakWec::wecken);
    }
#endif
}

TakWec::~TakWec()
{
#ifdef __linux__
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

void TakWec::starten()
{
#ifdef __linux__
    if (fd_ < 0 || !tim_->isActive())
        return;
    // Qt took its first due time a moment ago, at start(): now + interval.
    // Waking a little later than that makes sure it is due when we wake.
    intervall_ = tim_->interval();
    const long long per = 1000000LL * std::max(1, intervall_);
    const long long erst = per + 20000;
    itimerspec zeit{};
    zeit.it_interval.tv_sec = static_cast<time_t>(per / 1000000000LL);
    zeit.it_interval.tv_nsec = static_cast<long>(per % 1000000000LL);
    zeit.it_value.tv_sec = static_cast<time_t>(erst / 1000000000LL);
    zeit.it_value.tv_nsec = static_cast<long>(erst % 1000000000LL);
    if (timerfd_settime(fd_, 0, &zeit, nullptr) == 0)
        not_->setEnabled(true);
#endif
}

void TakWec::anhalten()
{
#ifdef __linux__
    if (fd_ < 0)
        return;
    const itimerspec aus{};
    timerfd_settime(fd_, 0, &aus, nullptr);
    not_->setEnabled(false);
    // A wake-up that was already due is dropped with the reading.
    uint64_t n = 0;
    [[maybe_unused]] const ssize_t r = ::read(fd_, &n, sizeof n);
#endif
}

bool TakWec::aktiv() const
{
    return not_ && not_->isEnabled();
}

void TakWec::wecken()
{
#ifdef __linux__
    // Only the wake-up matters; the count of expirations is read away, the
    // event loop now finds the timer due and runs its tick.
    uint64_t n = 0;
    [[maybe_unused]] const ssize_t r = ::read(fd_, &n, sizeof n);
    if (!tim_->isActive())
        anhalten();
    else if (tim_->interval() != intervall_)
        starten();  // restarted with another interval behind our back
#endif
}
