// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT client on the channel model against Debian's mosquitto, with
// mosquitto_sub and mosquitto_pub as peers: a bit toggling every
// millisecond reaches the broker coalesced to its last value, a command
// while the port is busy is refused on …/fehler, a renamed channel gets its
// discovery config again, a stored (retained) command never switches, a
// braked topic delays no other, a short pulse is seen, JSON state and
// commands, another client with the same id.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "mqtt/MqtBru.h"
#include "mqtt/MqtVer.h"

#include <QEventLoop>
#include <QProcess>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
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
    void gespeichertNieAngewandt();
    void bremseJeThema();
    void pulsNichtVerloren();
    void jsonZustandUndBefehl();
    void praefixe();
    void gleicheKennungWeichtAus();
    void geraeteDiscovery();

private:
    bool brokerStarten(quint16 port = 0);
    void verbinden(const MqtEin& ein);
    MqtEin einStd() const;
    // mosquitto_sub -v on the module's topics: "topic payload" lines.
    void hoeren(const QString& muster);
    QStringList zeilen();
    void pub(const QString& topic, const QString& nutz, bool retain = false);

    QTemporaryDir dir_;
    quint16 port_ = 0;
    std::unique_ptr<QProcess> broker_, sub_;
    QByteArray subRoh_;
    std::unique_ptr<SimMod> sim_;
    std::unique_ptr<ModBus> bus_;
    std::unique_ptr<KanMod> mod_;
    std::unique_ptr<MqtBru> bru_;
};

bool TstMqtBru::brokerStarten(quint16 port)
{
    for (int versuch = 0; versuch < 40; ++versuch) {
        if (port) {
            port_ = port;
        } else {
            QTcpServer frei;
            frei.listen(QHostAddress::LocalHost, 0);
            port_ = frei.serverPort();
        }
        QFile conf(dir_.filePath(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // Kept on disk for the test that restarts the broker, as a broker
        // in service keeps its retained messages.
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence true\n"
                                  "persistence_location %3/\nuser %2\n")
                       .arg(port_)
                       .arg(qEnvironmentVariable("USER", QStringLiteral("root")), dir_.path())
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
        if (port)
            QTest::qWait(250);  // the old socket may linger a moment
    }
    return false;
}

MqtEin TstMqtBru::einStd() const
{
    MqtEin ein;
    ein.ziel.host = QStringLiteral("127.0.0.1");
    ein.ziel.port = port_;
    ein.name = QStringLiteral("t1");
    return ein;
}

void TstMqtBru::verbinden(const MqtEin& ein)
{
    bru_ = std::make_unique<MqtBru>(*mod_, ein, QStringLiteral("0"));
    MqtZug zug;
    QString fehler;
    QSignalSpy verbunden(&bru_->verbindung(), &MqtVer::verbundenMel);
    QVERIFY2(bru_->starten(zug, &fehler), qPrintable(fehler));
    QVERIFY(verbunden.wait(5000));
}

void TstMqtBru::init()
{
    QVERIFY(dir_.isValid());
    QVERIFY2(brokerStarten(), "mosquitto startet nicht");
    sim_ = std::make_unique<SimMod>();
    sim_->setRueckkopplung(true);
    bus_ = std::make_unique<ModBus>(*sim_);
    mod_ = std::make_unique<KanMod>(*bus_);
    // These start the client themselves, after what they prepare.
    static const QSet<QByteArray> selbst = {"gespeichertNieAngewandt", "praefixe"};
    if (!selbst.contains(QTest::currentTestFunction()))
        verbinden(einStd());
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
    QFile::remove(dir_.filePath(QStringLiteral("mosquitto.db")));  // no retained message for the next test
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

void TstMqtBru::pub(const QString& topic, const QString& nutz, bool retain)
{
    QProcess p;
    QStringList a = {QStringLiteral("-p"), QString::number(port_), QStringLiteral("-q"), QStringLiteral("1"),
                     QStringLiteral("-t"), topic, QStringLiteral("-m"), nutz};
    if (retain)
        a << QStringLiteral("-r");
    p.start(QStringLiteral("mosquitto_pub"), a);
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
    QVERIFY(ver.einrichten(zug, nullptr, "yrn-win/dns/status", "offline", &fehler));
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

void TstMqtBru::gespeichertNieAngewandt()
{
    // Left on the broker before the start: a retained ON and a retained byte.
    pub(QStringLiteral("yrn-win/t1/A0/5/set"), QStringLiteral("ON"), true);
    pub(QStringLiteral("yrn-win/t1/A1/set"), QStringLiteral("7"), true);
    hoeren(QStringLiteral("yrn-win/t1/fehler"));
    verbinden(einStd());
    QSignalSpy mel(bru_.get(), &MqtBru::meldung);
    QTRY_COMPARE_WITH_TIMEOUT(zeilen().size(), 2, 5000);
    for (const QString& z : zeilen())
        QVERIFY2(z.contains(QStringLiteral("Retain-Flag")) && z.contains(QStringLiteral("mosquitto_pub -r -n")),
                 qPrintable(z));
    QTest::qWait(300);
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(0));
    QCOMPARE(mod_->wert(Kanal::A1), uint8_t(0));

    // A command without the flag still counts; one sent with it while
    // connected does not.
    pub(QStringLiteral("yrn-win/t1/A0/set"), QStringLiteral("3"));
    QTRY_COMPARE_WITH_TIMEOUT(mod_->wert(Kanal::A0), uint8_t(3), 3000);
    pub(QStringLiteral("yrn-win/t1/A0/7/set"), QStringLiteral("ON"), true);
    QTRY_COMPARE_WITH_TIMEOUT(zeilen().size(), 3, 3000);
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(3));

    // The broker restarted with all three stored: the login gets them
    // again, none switches, and none is reported a second time.
    pub(QStringLiteral("yrn-win/t1/A0/set"), QStringLiteral("0"));
    QTRY_COMPARE_WITH_TIMEOUT(mod_->wert(Kanal::A0), uint8_t(0), 3000);
    const qsizetype vorher = mel.size();
    QSignalSpy wieder(&bru_->verbindung(), &MqtVer::verbundenMel);
    const quint16 port = port_;
    broker_->terminate();  // SIGTERM: mosquitto writes its store
    QVERIFY(broker_->waitForFinished(5000));
    QVERIFY2(brokerStarten(port), "mosquitto startet nicht wieder");
    QVERIFY(wieder.wait(15000));
    QTest::qWait(500);
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(0));
    QCOMPARE(mod_->wert(Kanal::A1), uint8_t(0));
    for (qsizetype i = vorher; i < mel.size(); ++i)
        QVERIFY2(!mel[i].constFirst().toString().contains(QStringLiteral("Retain-Flag")),
                 qPrintable(mel[i].constFirst().toString()));
}

namespace {

// Milliseconds from each line written to a mosquitto_pub -l to the state a
// mosquitto_sub sees; the p-quantile.
double Quantil(QList<double> w, double p)
{
    std::sort(w.begin(), w.end());
    return w.isEmpty() ? 0 : w[qsizetype(p * double(w.size() - 1))];
}

}  // namespace

void TstMqtBru::bremseJeThema()
{
    // Commands on A0/7 while nothing else changes, then while A0/0 toggles
    // every 10 ms (its topic braked all the time): the A0/7 state must not
    // wait for A0/0's brake.
    hoeren(QStringLiteral("yrn-win/t1/A0/7"));
    QProcess pubL;
    pubL.start(QStringLiteral("mosquitto_pub"), {QStringLiteral("-p"), QString::number(port_), QStringLiteral("-q"),
                                                 QStringLiteral("1"), QStringLiteral("-t"),
                                                 QStringLiteral("yrn-win/t1/A0/7/set"), QStringLiteral("-l")});
    QVERIFY(pubL.waitForStarted());
    QTest::qWait(300);
    const auto messen = [&](int n) {
        QList<double> ms;
        for (int i = 0; i < n; ++i) {
            const QByteArray soll = i % 2 ? "OFF" : "ON";
            subRoh_.clear();
            QElapsedTimer u;
            u.start();
            pubL.write(soll + '\n');
            QEventLoop warte;
            QTimer nachsehen;
            connect(&nachsehen, &QTimer::timeout, &warte, [&] {
                if (subRoh_.contains("A0/7 " + soll) || u.elapsed() > 3000)
                    warte.quit();
            });
            connect(sub_.get(), &QProcess::readyReadStandardOutput, &warte, [&] {
                if (subRoh_.contains("A0/7 " + soll))
                    warte.quit();
            });
            nachsehen.start(100);
            warte.exec();
            ms << double(u.nsecsElapsed()) / 1e6;
            QTest::qWait(MqtBru::AbsMs + 23 + 7 * (i % 5));  // past its own bound, no fixed phase to the other
        }
        return ms;
    };
    const QList<double> ruhig = messen(20);
    QTimer kipp;
    kipp.setTimerType(Qt::PreciseTimer);
    connect(&kipp, &QTimer::timeout, this, [&] { mod_->ausBitKli(Kanal::A0, 0); });
    kipp.start(10);
    const QList<double> unruhig = messen(20);
    kipp.stop();
    pubL.closeWriteChannel();
    pubL.waitForFinished(3000);
    const double q50 = Quantil(unruhig, 0.5), r90 = Quantil(ruhig, 0.9);
    qInfo("A0/7 ruhig: p50 %.1f ms, p90 %.1f ms; während A0/0 alle 10 ms kippt: p50 %.1f ms, p90 %.1f ms",
          Quantil(ruhig, 0.5), r90, q50, Quantil(unruhig, 0.9));
    // Waiting for the other topic's brake adds 25 ms in the middle.
    QVERIFY2(q50 <= r90 + 10, qPrintable(QStringLiteral("p50 %1 ms, ruhig p90 %2 ms").arg(q50).arg(r90)));
}

void TstMqtBru::pulsNichtVerloren()
{
    // Right after A0/1 went on (published at once), off and on again within
    // a few milliseconds, inside its brake: the off is still published,
    // for one bound, then the on; its edges are counted.
    hoeren(QStringLiteral("yrn-win/t1/A0/1/#"));
    subRoh_.clear();
    mod_->ausBitKli(Kanal::A0, 1);
    QTRY_VERIFY_WITH_TIMEOUT(zeilen().contains(QStringLiteral("yrn-win/t1/A0/1 ON")), 3000);
    mod_->ausBitKli(Kanal::A0, 1);
    QTest::qWait(5);
    mod_->ausBitKli(Kanal::A0, 1);
    QTRY_VERIFY_WITH_TIMEOUT(zeilen().contains(QStringLiteral("yrn-win/t1/A0/1/flanken 3")), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(zeilen().filter(QRegularExpression(QStringLiteral("A0/1 (ON|OFF)$"))),
                              (QStringList{QStringLiteral("yrn-win/t1/A0/1 ON"), QStringLiteral("yrn-win/t1/A0/1 OFF"),
                                           QStringLiteral("yrn-win/t1/A0/1 ON")}),
                              3000);
}

void TstMqtBru::jsonZustandUndBefehl()
{
    mod_->nameSet(Kanal::A1, 3, QStringLiteral("Lüfter"));
    hoeren(QStringLiteral("yrn-win/t1/#"));
    pub(QStringLiteral("yrn-win/t1/zustand/set"), QStringLiteral("{\"A0\": 5, \"A1.3\": \"ON\", \"A1.0\": true}"));
    QTRY_COMPARE_WITH_TIMEOUT(mod_->wert(Kanal::A1), uint8_t(9), 3000);
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(5));
    const auto zustand = [this] {
        const QStringList z = zeilen().filter(QRegularExpression(QStringLiteral("^yrn-win/t1/zustand ")));
        return z.isEmpty() ? QJsonObject()
                           : QJsonDocument::fromJson(z.constLast().section(u' ', 1).toUtf8()).object();
    };
    // Read back through the loopback: E1 follows A1.
    QTRY_VERIFY_WITH_TIMEOUT(zustand()[QStringLiteral("E1")].toInt() == 9, 3000);
    const QJsonObject z = zustand();
    QCOMPARE(z[QStringLiteral("A0")].toInt(), 5);
    const QJsonObject a13 = z[QStringLiteral("bits")][QStringLiteral("A1.3")].toObject();
    QCOMPARE(a13[QStringLiteral("name")].toString(), QStringLiteral("Lüfter"));
    QCOMPARE(a13[QStringLiteral("wert")].toBool(), true);
    QCOMPARE(a13[QStringLiteral("flanken")].toInt(), 1);
    QCOMPARE(z[QStringLiteral("bits")][QStringLiteral("E0.0")][QStringLiteral("name")].toString(),
             QStringLiteral("E0.0"));

    // Refused as a whole: nothing of it switched.
    pub(QStringLiteral("yrn-win/t1/zustand/set"), QStringLiteral("{\"A0\": 0, \"E0\": 1}"));
    QTRY_VERIFY_WITH_TIMEOUT(!zeilen().filter(QStringLiteral("kein Ausgang")).isEmpty(), 3000);
    pub(QStringLiteral("yrn-win/t1/zustand/set"), QStringLiteral("[1,2]"));
    QTRY_VERIFY_WITH_TIMEOUT(!zeilen().filter(QStringLiteral("kein JSON-Objekt")).isEmpty(), 3000);
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(5));
}

void TstMqtBru::praefixe()
{
    MqtEin ein = einStd();
    ein.praefix = QStringLiteral("werk/halle-2");
    ein.discPraefix = QStringLiteral("ha");
    hoeren(QStringLiteral("#"));
    verbinden(ein);
    QTRY_VERIFY_WITH_TIMEOUT(zeilen().contains(QStringLiteral("werk/halle-2/t1/status online")), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!zeilen().filter(QStringLiteral("ha/switch/yrn-win-werk_2f_halle-2_2f_t1/A0_0/config "))
                                  .isEmpty(),
                             3000);
    QVERIFY(zeilen().filter(QRegularExpression(QStringLiteral("^(yrn-win|homeassistant)/"))).isEmpty());
    pub(QStringLiteral("werk/halle-2/t1/A0/2/set"), QStringLiteral("ON"));
    QTRY_COMPARE_WITH_TIMEOUT(mod_->wert(Kanal::A0), uint8_t(4), 3000);
}

void TstMqtBru::gleicheKennungWeichtAus()
{
    // A second program under the same name: the broker knocks the older
    // connection off at every login. Both find out and say so, and each
    // waits its long pause after being knocked off, so one keeps the
    // connection instead of both taking turns twice a second.
    MqtBru zweiter(*mod_, einStd(), QStringLiteral("0"));
    QSignalSpy mel1(bru_.get(), &MqtBru::meldung), mel2(&zweiter, &MqtBru::meldung);
    MqtZug zug;
    QString fehler;
    QVERIFY(zweiter.starten(zug, &fehler));
    const auto gesagt = [](const QSignalSpy& s) {
        for (const QList<QVariant>& m : s)
            if (m.constFirst().toString().contains(QStringLiteral("ein anderes Programm meldet sich mit derselben "
                                                                   "Kennung „yrn-win-t1“")))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(gesagt(mel1) && gesagt(mel2), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(bru_->verbindung().verbunden() != zweiter.verbindung().verbunden(), 5000);
    MqtBru& weg = bru_->verbindung().verbunden() ? zweiter : *bru_;
    QSignalSpy& wegMel = &weg == bru_.get() ? mel1 : mel2;
    QVERIFY2(wegMel.constLast().constFirst().toString().contains(QStringLiteral("Neuer Versuch in 60 s")),
             qPrintable(wegMel.constLast().constFirst().toString()));
    const bool ersterDa = bru_->verbindung().verbunden();
    QTest::qWait(3000);
    QCOMPARE(bru_->verbindung().verbunden(), ersterDa);
    QCOMPARE(zweiter.verbindung().verbunden(), !ersterDa);
    zweiter.beenden();
}

void TstMqtBru::geraeteDiscovery()
{
    // From per-entity configs (the running client) to one per device: the
    // 32 old ones are removed, the device's comes, a new name sends it again.
    bru_->beenden();
    bru_.reset();
    MqtEin ein = einStd();
    ein.geraet = true;
    verbinden(ein);
    QTest::qWait(500);
    hoeren(QStringLiteral("homeassistant/#"));  // a fresh subscriber sees what is retained
    QTRY_VERIFY_WITH_TIMEOUT(!zeilen().isEmpty(), 3000);
    QTest::qWait(300);
    QCOMPARE(zeilen().size(), 1);
    QVERIFY2(zeilen().constFirst().startsWith(QStringLiteral("homeassistant/device/yrn-win_t1/config {")),
             qPrintable(zeilen().constFirst().left(80)));
    subRoh_.clear();
    mod_->nameSet(Kanal::E1, 2, QStringLiteral("Tür"));
    QTRY_VERIFY_WITH_TIMEOUT(!zeilen().isEmpty(), 3000);
    const QJsonObject g = QJsonDocument::fromJson(zeilen().constLast().section(u' ', 1).toUtf8()).object();
    QCOMPARE(g[QStringLiteral("components")][QStringLiteral("E1_2")][QStringLiteral("name")].toString(),
             QStringLiteral("Tür"));

    // And back: 32 configs again, the device's removed.
    bru_->beenden();
    bru_.reset();
    verbinden(einStd());
    QTest::qWait(500);
    sub_->kill();
    sub_->waitForFinished();
    subRoh_.clear();
    hoeren(QStringLiteral("homeassistant/#"));
    QTRY_COMPARE_WITH_TIMEOUT(zeilen().size(), 32, 3000);
    QTest::qWait(300);
    QCOMPARE(zeilen().size(), 32);
    QVERIFY(zeilen().filter(QStringLiteral("/device/")).isEmpty());
}

QTEST_GUILESS_MAIN(TstMqtBru)
#include "tst_mqtbru.moc"
