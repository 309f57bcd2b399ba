// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/EchZei.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>

#include <sched.h>
#include <sys/resource.h>

EchErg EchAnf(bool aus, const EchWege& wege, int prio)
{
    EchErg e;
    if (aus) {
        e.art = EchArt::Aus;
        return e;
    }
    QStringList nein;
    const auto versuchen = [&](const std::function<QString(int)>& weg, EchArt art) {
        if (!weg)
            return false;
        const QString grund = weg(prio);
        if (grund.isEmpty()) {
            e.art = art;
            e.prio = prio;
            return true;
        }
        nein << grund;
        return false;
    };
    if (versuchen(wege.direkt, EchArt::Direkt) || versuchen(wege.rtkit, EchArt::Rtkit))
        return e;
    e.art = EchArt::Normal;
    e.grund = nein.join(QStringLiteral("; "));
    return e;
}

QString EchTex(const EchErg& e)
{
    switch (e.art) {
    case EchArt::Aus:
        return QStringLiteral("Zyklen mit normaler Priorität (Echtzeitpriorität mit --kein-echtzeit abgeschaltet)");
    case EchArt::Direkt:
        return QStringLiteral("Zyklen mit Echtzeitpriorität (SCHED_FIFO, Priorität %1)").arg(e.prio);
    case EchArt::Rtkit:
        return QStringLiteral("Zyklen mit Echtzeitpriorität über rtkit (SCHED_RR, Priorität %1)").arg(e.prio);
    case EchArt::Normal:
        break;
    }
    return e.grund.isEmpty() ? QStringLiteral("Zyklen mit normaler Priorität")
                             : QStringLiteral("Zyklen mit normaler Priorität (keine Echtzeitpriorität: %1)").arg(e.grund);
}

QString EchDirekt(pid_t tid, int prio)
{
    sched_param p{};
    p.sched_priority = prio;
    if (sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0)
        return {};
    int fehler = errno;
    // A hard limit the soft one may be raised to (the soft one is 0 unless
    // someone set it): up to the priority asked for, or the limit's own if
    // that is lower.
    rlimit r{};
    if (fehler == EPERM && getrlimit(RLIMIT_RTPRIO, &r) == 0 && r.rlim_max >= 1) {
        const rlim_t hoch = std::min<rlim_t>(r.rlim_max, static_cast<rlim_t>(prio));
        if (r.rlim_cur < hoch) {
            r.rlim_cur = hoch;
            setrlimit(RLIMIT_RTPRIO, &r);
        }
        p.sched_priority = static_cast<int>(hoch);
        if (sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0)
            return {};
        fehler = errno;
    }
    switch (fehler) {
    case EPERM:
        return QStringLiteral("nicht erlaubt (RLIMIT_RTPRIO zu klein, kein CAP_SYS_NICE)");
    case EINVAL:
        return QStringLiteral("vom System nicht angeboten");
    default:
        return QStringLiteral("vom System abgelehnt (Fehler %1)").arg(fehler);
    }
}

int EchPolitik(pid_t tid)
{
    const int p = sched_getscheduler(tid);
    return p < 0 ? -1 : p & ~SCHED_RESET_ON_FORK;
}

int EchPrioJetzt(pid_t tid)
{
    sched_param p{};
    return sched_getparam(tid, &p) == 0 ? p.sched_priority : 0;
}
