// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/WecSig.h"

#include <QSocketNotifier>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/eventfd.h>
#include <unistd.h>

WecSig::WecSig(std::function<void()> f, QObject* parent) : QObject(parent), f_(std::move(f))
{
    fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ < 0) {
        // Without it no cycle result would ever arrive: nothing sensible is left.
        std::perror("yrn-win: eventfd");
        std::abort();
    }
    not_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(not_, &QSocketNotifier::activated, this, &WecSig::geweckt);
}

WecSig::~WecSig()
{
    delete not_;
    ::close(fd_);
}

void WecSig::wecken()
{
    const uint64_t eins = 1;
    // Only fails when the counter is full, and then a wake-up is pending anyway.
    [[maybe_unused]] const ssize_t r = ::write(fd_, &eins, sizeof eins);
}

void WecSig::geweckt()
{
    uint64_t n = 0;
    if (::read(fd_, &n, sizeof n) == static_cast<ssize_t>(sizeof n) && n > 0)
        f_();
}
