// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SigEnd.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int rohr[2] = {-1, -1};
volatile sig_atomic_t empfangen = 0;

void Handler(int sig)
{
    empfangen = sig;
    const char b = char(sig);
    (void)!write(rohr[1], &b, 1);
}

}  // namespace

void SigEndEin(QCoreApplication& app)
{
    if (rohr[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, rohr) != 0)
        return;
    auto* melder = new QSocketNotifier(rohr[0], QSocketNotifier::Read, &app);
    QObject::connect(melder, &QSocketNotifier::activated, &app, [&app] {
        char b[16];
        while (read(rohr[0], b, sizeof b) > 0) {
        }
        app.quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = Handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // A closed terminal or a stopped log reader ends the program in order
    // too, instead of killing it mid-cycle; writes to a pipe nobody reads any
    // more fail with EPIPE instead of killing the process.
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int SigEndSig()
{
    return empfangen;
}
