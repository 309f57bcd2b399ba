// SPDX-License-Identifier: GPL-3.0-or-later
// The two readers of user-named files (settings files and help texts) never
// wait: a named pipe without a writer, one whose writer never writes, an
// endless device, a directory and a procfs file that blocks on read are all
// refused at once. Each read runs on a thread of its own, so a reader that
// does block fails the test instead of hanging it.
#include "settings/DatZug.h"
#include "windows/HilTex.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs f on a detached thread; true when it finished within the time. A
// blocked thread is left behind: the process ends it at exit.
template <class F>
bool BinnenZeit(F f, std::chrono::seconds frist = std::chrono::seconds(5))
{
    auto fertig = std::make_shared<std::promise<void>>();
    std::future<void> ende = fertig->get_future();
    std::thread([f, fertig]() mutable {
        f();
        fertig->set_value();
    }).detach();
    return ende.wait_for(frist) == std::future_status::ready;
}

}  // namespace

class TstLesen : public QObject {
    Q_OBJECT
    QTemporaryDir ver_;
    int schreiber_ = -1;  // keeps the pipe "mit Schreiber" open for writing

private slots:
    void initTestCase()
    {
        QVERIFY(ver_.isValid());
        QCOMPARE(::mkfifo(QFile::encodeName(ver_.filePath(QStringLiteral("LEER.INI"))).constData(), 0600), 0);
        const QByteArray mit = QFile::encodeName(ver_.filePath(QStringLiteral("STUMM.INI")));
        QCOMPARE(::mkfifo(mit.constData(), 0600), 0);
        schreiber_ = ::open(mit.constData(), O_RDWR | O_NONBLOCK);  // a writer that never writes
        QVERIFY(schreiber_ >= 0);
        QVERIFY(QDir(ver_.path()).mkdir(QStringLiteral("ORDNER.INI")));
    }
    void cleanupTestCase()
    {
        if (schreiber_ >= 0)
            ::close(schreiber_);
    }

    void wartetNie_data()
    {
        QTest::addColumn<QString>("pfad");
        QTest::newRow("Pipe ohne Schreiber") << ver_.filePath(QStringLiteral("LEER.INI"));
        QTest::newRow("Pipe mit stummem Schreiber") << ver_.filePath(QStringLiteral("STUMM.INI"));
        QTest::newRow("endloses Gerät") << QStringLiteral("/dev/zero");
        QTest::newRow("Verzeichnis") << ver_.filePath(QStringLiteral("ORDNER.INI"));
        // A regular file to stat(), whose read blocks until the kernel logs.
        QTest::newRow("/proc/kmsg") << QStringLiteral("/proc/kmsg");
    }
    void wartetNie()
    {
        QFETCH(QString, pfad);
        if (pfad == QLatin1String("/proc/kmsg") && ::access("/proc/kmsg", R_OK) != 0)
            QSKIP("/proc/kmsg is readable for root only");
        auto datOk = std::make_shared<bool>(true);
        QVERIFY2(BinnenZeit([pfad, datOk] {
                     QString tex;
                     *datOk = EinDatLes(pfad, tex);
                 }),
                 "Einstellungsdatei: das Lesen wartet");
        QVERIFY(!*datOk);
        auto hilOk = std::make_shared<bool>(true);
        QVERIFY2(BinnenZeit([pfad, hilOk] { *hilOk = HilTexLes(pfad).ok; }), "Hilfedatei: das Lesen wartet");
        QVERIFY(!*hilOk);
    }
};

QTEST_GUILESS_MAIN(TstLesen)
#include "tst_lesen.moc"
