// SPDX-License-Identifier: GPL-3.0-or-later
// The request to rtkit, against a stand-in with rtkit's interface on a
// private bus given as the system bus: the method and its arguments, the
// priority capped at rtkit's limit, RLIMIT_RTTIME set within rtkit's limit
// before the call, and a refusal or a missing service taken as normal
// priority with the reason.
#include "app/EchRtk.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <atomic>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class RtkStv : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxPrio)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtZeit)

public:
    int maxPrio() const { return max.load(); }
    qlonglong rtZeit() const { return rt.load(); }

    std::atomic<int> max = 20;
    std::atomic<qlonglong> rt = 200000;
    std::atomic<bool> ablehnen = false;
    std::atomic<qulonglong> tid = 0;
    std::atomic<uint> prio = 0;
    std::atomic<qlonglong> rtBeimRuf = -1;  // the caller's RLIMIT_RTTIME hard limit when it asked

public slots:
    void MakeThreadRealtime(qulonglong thread, uint priority)
    {
        tid = thread;
        prio = priority;
        // Same process: the limit rtkit would read from /proc.
        rlimit r{};
        getrlimit(RLIMIT_RTTIME, &r);
        rtBeimRuf = r.rlim_max == RLIM_INFINITY ? -2 : static_cast<qlonglong>(r.rlim_max);
        if (ablehnen)
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("nein"));
    }
};

}  // namespace

class TstEchRtk : public QObject {
    Q_OBJECT

    QProcess bus_;
    QThread thr_;
    RtkStv* stv_ = nullptr;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon fehlt");
        // A bus of our own in the role of the system bus.
        bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
        QVERIFY(bus_.waitForReadyRead(5000));
        const QByteArray adr = bus_.readLine().trimmed();
        QVERIFY(!adr.isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", adr);
        QVERIFY(QDBusConnection::systemBus().isConnected());

        QDBusConnection c = QDBusConnection::connectToBus(QString::fromUtf8(adr), QStringLiteral("rtkit"));
        QVERIFY(c.isConnected());
        stv_ = new RtkStv;
        stv_->moveToThread(&thr_);
        thr_.start();
        QVERIFY(c.registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), stv_,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(c.registerService(QStringLiteral("org.freedesktop.RealtimeKit1")));
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("rtkit"));
        thr_.quit();
        thr_.wait();
        delete stv_;
        bus_.terminate();
        bus_.waitForFinished();
    }

    void anfrage_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<qlonglong>("rt");
        QTest::addColumn<bool>("ablehnen");
        QTest::addColumn<uint>("prio");  // as rtkit is asked for it
        QTest::addColumn<QString>("grund");
        QTest::newRow("granted at the priority asked") << 20 << 200000LL << false << 10u << QString();
        QTest::newRow("capped at rtkit's limit") << 5 << 200000LL << false << 5u << QString();
        QTest::newRow("a stricter time limit is met") << 20 << 50000LL << false << 10u << QString();
        QTest::newRow("refused") << 20 << 200000LL << true << 10u
                                 << QStringLiteral("rtkit: org.freedesktop.DBus.Error.AccessDenied");
    }
    void anfrage()
    {
        QFETCH(int, max);
        QFETCH(qlonglong, rt);
        QFETCH(bool, ablehnen);
        QFETCH(uint, prio);
        QFETCH(QString, grund);
        stv_->max = max;
        stv_->rt = rt;
        stv_->ablehnen = ablehnen;
        stv_->tid = 0;
        const pid_t tid = gettid();
        QCOMPARE(RtkAnf(tid, 10), grund);
        QCOMPARE(stv_->tid.load(), qulonglong(tid));
        QCOMPARE(stv_->prio.load(), prio);
        // rtkit grants nothing to a process without a hard RLIMIT_RTTIME
        // within its own limit.
        QVERIFY(stv_->rtBeimRuf.load() > 0);
        QVERIFY(stv_->rtBeimRuf.load() <= rt);
    }

    void ohneDienst()
    {
        QDBusConnection c(QStringLiteral("rtkit"));
        QVERIFY(c.unregisterService(QStringLiteral("org.freedesktop.RealtimeKit1")));
        const QString g = RtkAnf(gettid(), 10);
        QVERIFY(c.registerService(QStringLiteral("org.freedesktop.RealtimeKit1")));
        QCOMPARE(g, QStringLiteral("rtkit: org.freedesktop.DBus.Error.ServiceUnknown"));
    }
};

QTEST_GUILESS_MAIN(TstEchRtk)
#include "tst_echrtk.moc"
