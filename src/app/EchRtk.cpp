// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EchRtk.h"

#include "modell/KanMod.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <algorithm>

#include <sys/resource.h>

namespace {

const QString Dienst = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString Pfad = QStringLiteral("/org/freedesktop/RealtimeKit1");
constexpr int WarMs = 1000;  // rtkit answers at once; no bus, no waiting

// A property of rtkit's object, or an invalid value.
QVariant Eigenschaft(QDBusConnection& bus, const QString& name)
{
    QDBusMessage m = QDBusMessage::createMethodCall(Dienst, Pfad, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
    m << Dienst << name;
    const QDBusMessage r = bus.call(m, QDBus::Block, WarMs);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    return r.arguments().constFirst().value<QDBusVariant>().variant();
}

}  // namespace

QString RtkAnf(pid_t tid, int prio)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return QStringLiteral("rtkit nicht erreichbar (kein Systembus)");

    bool ok = false;
    const int max = Eigenschaft(bus, QStringLiteral("MaxRealtimePriority")).toInt(&ok);
    if (ok && max > 0)
        prio = std::min(prio, max);
    const qlonglong rtZeit = Eigenschaft(bus, QStringLiteral("RTTimeUSecMax")).toLongLong(&ok);
    const rlim_t grenze = ok && rtZeit > 0 ? static_cast<rlim_t>(rtZeit) : 200000;
    rlimit r{};
    if (getrlimit(RLIMIT_RTTIME, &r) == 0 && (r.rlim_max == RLIM_INFINITY || r.rlim_max > grenze)) {
        r.rlim_cur = grenze;
        r.rlim_max = grenze;
        if (setrlimit(RLIMIT_RTTIME, &r) != 0)
            return QStringLiteral("RLIMIT_RTTIME nicht setzbar");
    }

    QDBusMessage m = QDBusMessage::createMethodCall(Dienst, Pfad, Dienst, QStringLiteral("MakeThreadRealtime"));
    m << QVariant::fromValue(static_cast<qulonglong>(tid)) << QVariant::fromValue(static_cast<uint>(prio));
    const QDBusMessage a = bus.call(m, QDBus::Block, WarMs);
    if (a.type() == QDBusMessage::ReplyMessage)
        return {};
    return QStringLiteral("rtkit: %1").arg(a.errorName().isEmpty() ? a.errorMessage() : a.errorName());
}

EchErg EchZyk(KanMod& mod, bool aus)
{
    return mod.echtzeit(aus, [](pid_t tid, int prio) { return RtkAnf(tid, prio); });
}
