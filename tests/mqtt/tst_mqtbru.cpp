// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT client on the channel model against Debian's mosquitto, with
// mosquitto_sub and mosquitto_pub as peers: a bit toggling every
// millisecond reaches the broker coalesced to its last value, a command
// while the port is busy is refused on …/fehler, a renamed channel gets its
// discovery config again.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "mqtt/MqtBru.h"
#include "mqtt/MqtVer.h"

#include <QEventLoop>
#include <QProcess>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

class TstMqtBru : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void zusammengefasst();
    void belegtAbgewiesen();
    void nameNeu();
    void rechnerUnbekannt();
    void fehlerGezaehlt();

private:
    bool brokerStarten();
    // mosquitto_sub -v on the module's topics: "topic payload" lines.
    void hoeren(const QString& muster);
    QStringList zeilen();
    void pub(const QString& topic, const QString& nutz);

    QTemporaryDir dir_;
    quint16 port_ = 0;
    std::unique_ptr<QProcess> broker_, sub_;
    QByteArray subRoh_;
    std::unique_ptr<SimMod> sim_;
    std::unique_ptr<ModBus> bus_;
    std::unique_ptr<KanMod> mod_;
    std::unique_ptr<MqtBru> bru_;
};

bool TstMqtBru::brokerStarten()
{
    for (int versuch = 0; versuch < 10; ++versuch) {
        {
            QTcpServer frei;
            frei.listen(QHostAddress::LocalHost, 0);
            port_ = frei.serverPort();
        }
        QFile conf(dir_.filePath(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\nuser %2\n")
                       .arg(port_)
                       .arg(qEnvironmentVariable("USER", QStringLiteral("root")))
                       .toUtf8());
        conf.close();
        broker_ = std::make_unique<QProcess>();
        broker_->start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), conf.fileName()});
        if (!broker_->waitForStarted())
            return false;
        for (int i = 0; i < 100 && broker_->state() == QProcess::Running; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port_);
            if (s.waitForConnected(100))
                return true;
            QTest::qWait(20);
        }
        broker_->kill();
        broker_->waitForFinished();
    }
    return false;
}

void TstMqtBru::init()
{
    QVERIFY(dir_.isValid());
    QVERIFY2(brokerStarten(), "mosquitto startet nicht");
    sim_ = std::make_unique<SimMod>();
    sim_->setRueckkopplung(true);
    bus_ = std::make_unique<ModBus>(*sim_);
    mod_ = std::make_unique<KanMod>(*bus_);
    MqtEin ein;
    ein.ziel.host = QStringLiteral("127.0.0.1");
    ein.ziel.port = port_;
    ein.name = QStringLiteral("t1");
    bru_ = std::make_unique<MqtBru>(*mod_, ein, QStringLiteral("0"));
    MqtZug zug;
    QString fehler;
    QSignalSpy verbunden(&bru_->verbindung(), &MqtVer::verbundenMel);
    QVERIFY2(bru_->starten(zug, &fehler), qPrintable(fehler));
    QVERIFY(verbunden.wait(5000));
}

void TstMqtBru::cleanup()
{
    if (sub_) {
        sub_->kill();
        sub_->waitForFinished();
    }
    sub_.reset();
    subRoh_.clear();
    bru_.reset();
    mod_.reset();
    bus_.reset();
    sim_.reset();
    if (broker_) {
        broker_->kill();
        broker_->waitForFinished();
    }
}

void TstMqtBru::hoeren(const QString& muster)
{
    sub_ = std::make_unique<QProcess>();
    connect(sub_.get(), &QProcess::readyReadStandardOutput, this, [this] { subRoh_ += sub_->readAllStandardOutput(); });
    sub_->start(QStringLiteral("mosquitto_sub"), {QStringLiteral("-p"), QString::number(port_), QStringLiteral("-v"),
                                                  QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), muster});
    QVERIFY(sub_->waitForStarted());
    QTest::qWait(300);  // subscribed
}

QStringList TstMqtBru::zeilen()
{
    return QString::fromUtf8(subRoh_).split(u'\n', Qt::SkipEmptyParts);
}

void TstMqtBru::pub(const QString& topic, const QString& nutz)
{
    QProcess p;
    p.start(QStringLiteral("mosquitto_pub"), {QStringLiteral("-p"), QString::number(port_), QStringLiteral("-q"),
                                              QStringLiteral("1"), QStringLiteral("-t"), topic, QStringLiteral("-m"), nutz});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

void TstMqtBru::zusammengefasst()
{
    // The input side at 1 ms, A0.0 flipped every millisecond for a second:
    // E0/0 changes about 1000 times.
    mod_->ein().autWertSet(1);
    mod_->ein().intervallSet(1);
    mod_->ein().knopf();
    hoeren(QStringLiteral("yrn-win/t1/E0/0"));
    subRoh_.clear();
    QTimer kipp;
    kipp.setTimerType(Qt::PreciseTimer);
    int n = 0;
    connect(&kipp, &QTimer::timeout, this, [&] {
        mod_->ausFernSet(Kanal::A0, uint8_t(++n & 1));
    });
    kipp.start(1);
    QEventLoop schleife;  // QTest::qWait sleeps between its rounds
    QTimer::singleShot(1000, &schleife, &QEventLoop::quit);
    schleife.exec();
    kipp.stop();
    const int gesendet = int(zeilen().size());
    QVERIFY2(n > 200, qPrintable(QString::number(n)));
    // At most one message per AbsMs, plus the one after the quiet start.
    QVERIFY2(gesendet <= 1000 / MqtBru::AbsMs + 2, qPrintable(QString::number(gesendet)));
    QVERIFY2(gesendet >= 5, qPrintable(QString::number(gesendet)));
    // The last value the inputs read is the last value published.
    QTRY_COMPARE_WITH_TIMEOUT(mod_->wert(Kanal::E0), uint8_t(n & 1), 1000);
    const QString soll = QStringLiteral("yrn-win/t1/E0/0 ") + (n & 1 ? "ON" : "OFF");
    QTRY_COMPARE_WITH_TIMEOUT(zeilen().constLast(), soll, 2000);
}

void TstMqtBru::belegtAbgewiesen()
{
    hoeren(QStringLiteral("yrn-win/t1/fehler"));
    mod_->belegen();
    pub(QStringLiteral("yrn-win/t1/A0/3/set"), QStringLiteral("ON"));
    QTRY_VERIFY_WITH_TIMEOUT(!zeilen().isEmpty(), 3000);
    QVERIFY2(zeilen().constFirst().contains(QStringLiteral("belegt")), qPrintable(zeilen().constFirst()));
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(0));
    mod_->freigeben();
    pub(QStringLiteral("yrn-win/t1/A0/3/set"), QStringLiteral("ON"));
    QTRY_COMPARE_WITH_TIMEOUT(mod_->wert(Kanal::A0), uint8_t(8), 3000);
    QCOMPARE(mod_->wert(Kanal::E0), uint8_t(8));  // read back once: the input side does not run
}

void TstMqtBru::nameNeu()
{
    hoeren(QStringLiteral("homeassistant/switch/yrn-win_t1/A0_2/config"));
    QTRY_VERIFY_WITH_TIMEOUT(!zeilen().isEmpty(), 3000);  // the retained one
    subRoh_.clear();
    // Typed letter by letter: sent once, with the whole name.
    for (const QString& n : {QStringLiteral("P"), QStringLiteral("Pu"), QStringLiteral("Pumpe")})
        mod_->nameSet(Kanal::A0, 2, n);
    QTRY_VERIFY_WITH_TIMEOUT(!zeilen().isEmpty(), 3000);
    QTest::qWait(500);
    QCOMPARE(zeilen().size(), 1);
    QVERIFY2(zeilen().constFirst().contains(QStringLiteral("\"name\":\"Pumpe\"")), qPrintable(zeilen().constFirst()));
}

void TstMqtBru::rechnerUnbekannt()
{
    // A name that never resolves (RFC 6761): said in German, tried again,
    // and the event loop keeps its timers meanwhile.
    MqtZie z;
    z.host = QStringLiteral("yrn-win-test.invalid");
    MqtVer ver(z, QStringLiteral("yrn-win-dns"));
    MqtZug zug;
    QString fehler;
    QVERIFY(ver.einrichten(zug, QString(), "yrn-win/dns/status", "offline", &fehler));
    QSignalSpy mel(&ver, &MqtVer::meldung);
    int ticks = 0;
    QTimer takt;
    connect(&takt, &QTimer::timeout, this, [&] { ++ticks; });
    takt.start(10);
    QElapsedTimer uhr;
    uhr.start();
    ver.starten();
    QTRY_VERIFY_WITH_TIMEOUT(!mel.isEmpty(), 20000);
    const QString text = mel.constFirst().constFirst().toString();
    QVERIFY2(text.contains(QStringLiteral("der Rechnername „yrn-win-test.invalid“ lässt sich nicht auflösen"))
                 && text.contains(QStringLiteral("Neuer Versuch")),
             qPrintable(text));
    QVERIFY(!ver.verbunden());
    // Where the resolver answers at once (no network at all), no tick falls
    // inside; where it takes its time, the timers went on meanwhile.
    if (uhr.elapsed() >= 100)
        QVERIFY(ticks > 0);
    ver.beenden();
}

void TstMqtBru::fehlerGezaehlt()
{
    // 25 bad commands at once: some one by one, the rest counted, none lost.
    hoeren(QStringLiteral("yrn-win/t1/fehler"));
    QProcess p;
    p.start(QStringLiteral("mosquitto_pub"), {QStringLiteral("-p"), QString::number(port_), QStringLiteral("-q"),
                                              QStringLiteral("1"), QStringLiteral("-t"),
                                              QStringLiteral("yrn-win/t1/A0/set"), QStringLiteral("-l")});
    QVERIFY(p.waitForStarted());
    for (int i = 0; i < 25; ++i)
        p.write("nix\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(5000));
    const auto gezaehlt = [this] {
        int einzeln = 0, weitere = 0;
        for (const QString& z : zeilen()) {
            if (z.contains(QStringLiteral("„nix“ ist kein Wert")))
                ++einzeln;
            else if (const int i = int(z.indexOf(QStringLiteral(" weitere fehlerhafte"))); i > 0)
                weitere += z.mid(z.indexOf(u' ') + 1, i - z.indexOf(u' ') - 1).toInt();
        }
        return std::pair{einzeln, weitere};
    };
    QTRY_COMPARE_WITH_TIMEOUT(gezaehlt().first + gezaehlt().second, 25, 4000);
    QVERIFY2(gezaehlt().first <= 2 * MqtBru::FehProSek, qPrintable(zeilen().join(u'\n')));
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(0));
}

QTEST_GUILESS_MAIN(TstMqtBru)
#include "tst_mqtbru.moc"
