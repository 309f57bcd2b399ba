// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KopMel.h"

#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>

bool KopJou()
{
    const char* js = std::getenv("JOURNAL_STREAM");
    if (!js || !*js)
        return false;
    // Inherited by a child whose stderr went elsewhere, the variable alone
    // says nothing: the descriptor must be that very stream.
    struct stat st = {};
    if (fstat(2, &st) != 0)
        return false;
    unsigned long long dev = 0, ino = 0;
    if (std::sscanf(js, "%llu:%llu", &dev, &ino) != 2)
        return false;
    return st.st_dev == dev && st.st_ino == ino;
}

bool KopDie()
{
    const char* id = std::getenv("INVOCATION_ID");
    return id && *id;
}

void KopMel(KopPri pri, const QString& text)
{
    static const bool jou = KopJou();
    QByteArray aus;
    for (const QString& zeile : text.split(QLatin1Char('\n'))) {
        // The journal names the program already (SyslogIdentifier); every
        // line carries the priority, or the journal files it at the default.
        if (jou)
            aus += '<' + QByteArray::number(int(pri)) + '>';
        else
            aus += "yrn-win: ";
        aus += zeile.toLocal8Bit();
        aus += '\n';
    }
    // One write, so lines of two messages never interleave; an error (the
    // reader has gone, SIGPIPE is ignored) is nothing the program can fix.
    (void)!std::fwrite(aus.constData(), 1, size_t(aus.size()), stderr);
    std::fflush(stderr);
}

void KopBen(const QString& zustand)
{
    (void)sd_notify(0, zustand.toUtf8().constData());
}

KopWac::KopWac(QObject* parent) : QObject(parent)
{
    uint64_t us = 0;
    if (sd_watchdog_enabled(0, &us) <= 0 || us == 0)
        return;
    ms_ = int(std::max<uint64_t>(us / 2000, 1));
    auto* tim = new QTimer(this);
    tim->setTimerType(Qt::CoarseTimer);
    connect(tim, &QTimer::timeout, this, [] { (void)sd_notify(0, "WATCHDOG=1"); });
    tim->start(ms_);
    (void)sd_notify(0, "WATCHDOG=1");
}
