// SPDX-License-Identifier: GPL-3.0-or-later
// The Modbus server under hostile byte streams, through plain sockets on a
// free port: each stream of the table gets exactly its answer or its
// connection is dropped, and a second client is answered right after it.
// Then what one peer can make the server hold: trickling clients, a client
// that never reads, a unit restriction, and binding exactly what was asked.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "remote/ModAdr.h"
#include "remote/ModRah.h"
#include "remote/ModSer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QProcess>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// A client on a plain non-blocking socket, so it can half-close and stop
// reading; it waits by running the event loop, where the server lives.
class RohCli {
public:
    explicit RohCli(quint16 port, bool v6 = false)
    {
        fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int r = -1;
        if (v6) {
            sockaddr_in6 a = {};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(port);
            a.sin6_addr = in6addr_loopback;
            r = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else {
            sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            r = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        // The server accepts in this thread's event loop: wait in it.
        QElapsedTimer t;
        t.start();
        while (r != 0 && errno == EINPROGRESS && t.elapsed() < 5000) {
            pollfd p = {fd_, POLLOUT, 0};
            if (::poll(&p, 1, 0) == 1) {
                int feh = 0;
                socklen_t l = sizeof feh;
                ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &feh, &l);
                r = feh == 0 ? 0 : -1;
                break;
            }
            QTest::qWait(1);
        }
        ok_ = r == 0;
    }
    ~RohCli()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RohCli(const RohCli&) = delete;
    RohCli& operator=(const RohCli&) = delete;

    bool ok() const { return ok_; }
    // Sends everything (or as much as the kernel takes when stoppen); the
    // bytes accepted.
    qsizetype senden(const QByteArray& b, bool stoppen = false)
    {
        qsizetype weg = 0;
        QElapsedTimer t;
        t.start();
        while (weg < b.size() && t.elapsed() < 5000) {
            const ssize_t n = ::send(fd_, b.constData() + weg, size_t(b.size() - weg), MSG_NOSIGNAL);
            if (n > 0) {
                weg += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                break;
            if (stoppen)
                break;
            QTest::qWait(1);
        }
        return weg;
    }
    void halbZu() { ::shutdown(fd_, SHUT_WR); }
    // Reads until n bytes came, the server closed, or ms passed.
    QByteArray lesen(qsizetype n, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (puffer_.size() < n && !zu_ && t.elapsed() < ms) {
            char b[4096];
            const ssize_t r = ::recv(fd_, b, sizeof b, MSG_DONTWAIT);
            if (r > 0)
                puffer_.append(b, qsizetype(r));
            else if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                zu_ = true;
            else
                QTest::qWait(2);
        }
        return puffer_;
    }
    // True once the server has closed the connection (waits up to ms).
    bool geschlossen(int ms)
    {
        lesen(1 << 30, ms);
        return zu_;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    bool zu_ = false;
    QByteArray puffer_;
};

QByteArray Hex(const char* t)
{
    return QByteArray::fromHex(QByteArray(t).replace(' ', ""));
}

// A good FC4 request for the two input bytes, transaction id tid.
QByteArray Fc4(int tid)
{
    QByteArray b = Hex("0000 0000 0006 01 04 0000 0002");
    b[0] = char(tid >> 8);
    b[1] = char(tid & 0xFF);
    return b;
}

}  // namespace

class TstModStr : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void strom_data();
    void strom();
    void rinnendeClients();
    void liestNie();
    void nurEineEinheit();
    void bindetGenau_data();
    void bindetGenau();
    void warnungAusserhalb();

private:
    // A second client right after: answered at once, so nothing before it
    // hung or slowed the server.
    void nochAntwort();
    std::unique_ptr<SimMod> sim_;
    std::unique_ptr<ModBus> bus_;
    std::unique_ptr<KanMod> mod_;
    std::unique_ptr<ModSer> ser_;
    quint16 port_ = 0;
};

void TstModStr::init()
{
    sim_ = std::make_unique<SimMod>();
    sim_->setEingang(0, 0x5A);
    sim_->setEingang(1, 0xC3);
    bus_ = std::make_unique<ModBus>(*sim_);
    mod_ = std::make_unique<KanMod>(*bus_);
    ser_ = std::make_unique<ModSer>(*mod_);
    QString fehler;
    QVERIFY2(ser_->starten(QHostAddress::LocalHost, 0, &fehler), qPrintable(fehler));
    port_ = ser_->port();
}

void TstModStr::cleanup()
{
    ser_.reset();
    mod_.reset();
    bus_.reset();
    sim_.reset();
}

void TstModStr::nochAntwort()
{
    RohCli c(port_);
    QVERIFY(c.ok());
    c.senden(Fc4(0x0707));
    QElapsedTimer t;
    t.start();
    QCOMPARE(c.lesen(13, 2000).toHex(), Hex("0707 0000 0007 01 04 04 005a 00c3").toHex());
    QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
}

void TstModStr::strom_data()
{
    QTest::addColumn<QByteArray>("senden");   // hex; "|" splits it into writes 50 ms apart
    QTest::addColumn<bool>("halbZu");         // FIN right after the last byte
    QTest::addColumn<QByteArray>("antwort");  // hex, all answers in order
    QTest::addColumn<bool>("getrennt");       // the server closes the connection afterwards

    const auto z = [](const char* name, const char* senden, bool halb, const char* antwort, bool weg) {
        QTest::newRow(name) << QByteArray(senden) << halb << QByteArray(antwort) << weg;
    };
    // Lengths around the one that hung Qt's own server: dropped at once, before
    // any of the 65 KB it announces.
    z("length FFFA", "0001 0000 FFFA 01", false, "", true);
    z("length FFF8", "0001 0000 FFF8 01", false, "", true);
    z("length FFF9", "0001 0000 FFF9 01", false, "", true);
    z("length FFFB", "0001 0000 FFFB 01", false, "", true);
    z("length FFFF", "0001 0000 FFFF 01", false, "", true);
    z("length 255", "0001 0000 00FF 01", false, "", true);
    z("length 0", "0001 0000 0000", false, "", true);
    z("length 1", "0001 0000 0001 01", false, "", true);
    z("protocol id 1", "0001 0001 0006 01 04 0000 0002", false, "", true);
    z("FFFA header with data behind it", "0001 0000 FFFA 01 04 0000 0002 0000", false, "", true);

    // Every unit id is answered and echoed.
    z("unit 0", "0002 0000 0006 00 04 0000 0002", false, "0002 0000 0007 00 04 04 005a 00c3", false);
    z("unit 255", "0003 0000 0006 ff 04 0000 0002", false, "0003 0000 0007 ff 04 04 005a 00c3", false);
    z("unit 17", "0004 0000 0006 11 02 0000 0010", false, "0004 0000 0005 11 02 02 5a c3", false);

    // Exceptions carry the request's own code with 0x80.
    z("unknown function 41", "0005 0000 0002 01 41", false, "0005 0000 0003 01 c1 01", false);
    z("unknown function with data", "0005 0000 0004 01 2b 0e01", false, "0005 0000 0003 01 ab 01", false);
    z("function byte already 81", "0005 0000 0002 01 81", false, "0005 0000 0003 01 81 01", false);
    z("read, 3 data bytes", "0006 0000 0005 01 03 000000", false, "0006 0000 0003 01 83 03", false);
    z("read, function code only", "0006 0000 0002 01 03", false, "0006 0000 0003 01 83 03", false);
    z("write registers, byte count off", "0007 0000 0009 01 10 0000 0001 04 005a", false,
      "0007 0000 0003 01 90 03", false);

    // A refused request changes nothing: the outputs and the program command
    // of one write are judged together (no program here, so the command is
    // refused), and a read after it finds A0 and A1 as they were.
    z("A1 and a command, no program", "0020 0000 000b 01 10 0001 0002 04 0042 0004 0021 0000 0006 01 03 0000 0002",
      false, "0020 0000 0003 01 90 04 0021 0000 0007 01 03 04 0000 0000", false);
    z("A0, A1 and a command, no program",
      "0022 0000 000d 01 10 0000 0003 06 000f 00f0 0004 0023 0000 0006 01 03 0000 0002", false,
      "0022 0000 0003 01 90 04 0023 0000 0007 01 03 04 0000 0000", false);
    z("A0 good, A1 out of range", "0024 0000 000b 01 10 0000 0002 04 000f 0100 0025 0000 0006 01 01 0000 0010", false,
      "0024 0000 0003 01 90 03 0025 0000 0005 01 01 02 00 00", false);
    z("coils past the table", "0026 0000 0008 01 0f 000c 0005 01 1f 0027 0000 0006 01 01 0000 0010", false,
      "0026 0000 0003 01 8f 02 0027 0000 0005 01 01 02 00 00", false);

    // Framing across writes and frames.
    z("two frames in one write", "0008 0000 0006 01 04 0000 0001 0009 0000 0006 01 04 0001 0001", false,
      "0008 0000 0005 01 04 02 005a 0009 0000 0005 01 04 02 00c3", false);
    z("one frame in three writes", "000a 00|00 0006 01|04 0000 0002", false, "000a 0000 0007 01 04 04 005a 00c3",
      false);
    z("good frame, then a broken header", "000b 0000 0006 01 04 0000 0001 000c 0000 FFFA 01", false,
      "000b 0000 0005 01 04 02 005a", true);

    // Half-close: the answers still come, then the server closes too.
    z("request, then FIN", "000d 0000 0006 01 04 0000 0002", true, "000d 0000 0007 01 04 04 005a 00c3", true);
    z("two requests, then FIN", "000e 0000 0006 01 04 0000 0001 000f 0000 0006 01 04 0001 0001", true,
      "000e 0000 0005 01 04 02 005a 000f 0000 0005 01 04 02 00c3", true);
    z("half a frame, then FIN", "0010 0000 0006 01 04", true, "", true);
}

void TstModStr::strom()
{
    QFETCH(QByteArray, senden);
    QFETCH(bool, halbZu);
    QFETCH(QByteArray, antwort);
    QFETCH(bool, getrennt);
    RohCli c(port_);
    QVERIFY(c.ok());
    const QList<QByteArray> teile = senden.split('|');
    for (qsizetype i = 0; i < teile.size(); ++i) {
        if (i > 0)
            QTest::qWait(50);
        c.senden(Hex(teile[i].constData()));
    }
    if (halbZu)
        c.halbZu();
    const QByteArray soll = Hex(antwort.constData());
    QCOMPARE(c.lesen(soll.size(), 2000).toHex(), soll.toHex());
    QCOMPARE(c.geschlossen(getrennt ? 2000 : 200), getrennt);
    nochAntwort();
    if (getrennt)
        QTRY_COMPARE(ser_->verbindungen(), 0);
}

void TstModStr::rinnendeClients()
{
    // Every place taken by a client that trickles an incomplete frame: each
    // is dropped once its frame is older than the limit, and a new client is
    // answered; nobody waits for the trickle to end.
    ser_->fristenSet(1500, ModSer::StaMs, ModSer::VerStiMs);
    std::vector<std::unique_ptr<RohCli>> rinnen;
    for (int i = 0; i < ModSer::VerMax; ++i) {
        rinnen.push_back(std::make_unique<RohCli>(port_));
        rinnen.back()->senden(Hex("00"));
    }
    QTRY_COMPARE(ser_->verbindungen(), ModSer::VerMax);
    {
        // All places taken, each said something a moment ago: a client that
        // connects per poll still gets in, in place of the longest silent one.
        RohCli zuviel(port_);
        zuviel.senden(Fc4(0x0101));
        QCOMPARE(zuviel.lesen(13, 2000).toHex(), Hex("0101 0000 0007 01 04 04 005a 00c3").toHex());
        QCOMPARE(ser_->verbindungen(), ModSer::VerMax);
        QVERIFY(rinnen.front()->geschlossen(2000));
    }
    for (size_t i = 1; i < rinnen.size(); ++i)
        rinnen[i]->senden(Hex("01"));  // one more byte: still incomplete
    QTRY_COMPARE_WITH_TIMEOUT(ser_->verbindungen(), 0, 3000);
    for (auto& r : rinnen)
        QVERIFY(r->geschlossen(100));
    nochAntwort();
}

void TstModStr::liestNie()
{
    // Pipelined reads whose answers are never taken: the server stops
    // reading, TCP holds the client back, the server holds no more than its
    // bounds, and after the limit the client is dropped.
    ser_->fristenSet(ModSer::TeiMs, 600, ModSer::VerStiMs);
    RohCli gier(port_);
    QByteArray viele;
    for (int i = 0; i < 4096; ++i)
        viele += Fc4(i);
    qsizetype weg = 0;
    for (int runde = 0; runde < 400; ++runde) {  // up to 20 MB offered
        weg += gier.senden(viele, true);
        QTest::qWait(1);
        QVERIFY2(ser_->gepuffert() <= ModSer::AusMax + ModSer::LesBlo + 2 * ModRahMax,
                 qPrintable(QString::number(ser_->gepuffert())));
        if (ser_->verbindungen() == 0)
            break;
    }
    // What TCP took before it pushed back: the kernel's buffers, not ours.
    QVERIFY2(weg < 16 * 1024 * 1024, qPrintable(QString::number(weg)));
    // The drop comes after the stall limit; allow for a slow (sanitizer) build.
    QTRY_COMPARE_WITH_TIMEOUT(ser_->verbindungen(), 0, 15000);
    nochAntwort();
}

void TstModStr::nurEineEinheit()
{
    ser_->einheitSet(uint8_t(7));
    RohCli c(port_);
    c.senden(Hex("0001 0000 0006 01 04 0000 0001"));  // unit 1: no answer, as the gateway allows
    QCOMPARE(c.lesen(1, 300).size(), 0);
    QVERIFY(!c.geschlossen(50));
    c.senden(Hex("0002 0000 0006 07 04 0000 0001"));
    QCOMPARE(c.lesen(11, 2000).toHex(), Hex("0002 0000 0005 07 04 02 005a").toHex());
}

void TstModStr::bindetGenau_data()
{
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("ss");  // the local address as ss shows it
    QTest::newRow("IPv4 loopback") << "127.0.0.1" << "127.0.0.1";
    QTest::newRow("IPv6 loopback") << "::1" << "[::1]";
    QTest::newRow("IPv6 wildcard, IPv6 only") << "::" << "[::]";
}

void TstModStr::bindetGenau()
{
    QFETCH(QString, adresse);
    QFETCH(QString, ss);
    ModSer ser(*mod_);
    QString fehler;
    if (!ser.starten(QHostAddress(adresse), 0, &fehler))
        QSKIP(qPrintable(QStringLiteral("no %1 here: %2").arg(adresse, fehler)));
    // Only this process's sockets: another program on the machine may
    // listen on the same port number at another address.
    QProcess p;
    p.start(QStringLiteral("ss"), {QStringLiteral("-ltnpH")});
    QVERIFY(p.waitForFinished(5000));
    const QString aus = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString wir = QStringLiteral(",pid=%1,").arg(QCoreApplication::applicationPid());
    QStringList hier;
    for (const QString& zeile : aus.split(QLatin1Char('\n'))) {
        const QStringList f = zeile.simplified().split(QLatin1Char(' '));
        if (f.size() >= 4 && f[3].endsWith(QStringLiteral(":%1").arg(ser.port())) && zeile.contains(wir))
            hier << f[3];
    }
    QCOMPARE(hier, QStringList{QStringLiteral("%1:%2").arg(ss).arg(ser.port())});
    if (adresse != QLatin1String("127.0.0.1")) {
        RohCli c(ser.port(), true);
        c.senden(Fc4(1));
        QCOMPARE(c.lesen(13, 2000).size(), 13);
    }
}

void TstModStr::warnungAusserhalb()
{
    // Loopback says nothing; anything else names the missing authentication,
    // the networks that reach it, and the loopback alternative.
    for (const char* a : {"127.0.0.1", "::1"})
        QCOMPARE(ModOffTex(ModZie{QHostAddress(QLatin1String(a)), 1502}), QString());
    const QString alle = ModOffTex(ModZie{QHostAddress(QStringLiteral("0.0.0.0")), 1502});
    QVERIFY(alle.contains(QStringLiteral("keine Anmeldung")));
    QVERIFY(alle.contains(QStringLiteral("0.0.0.0:1502")));
    QVERIFY(alle.contains(QStringLiteral("--modbus=127.0.0.1:1502")));
    for (const QNetworkInterface& s : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& e : s.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback()) {
                const auto netz = QHostAddress::parseSubnet(
                    QStringLiteral("%1/%2").arg(e.ip().toString()).arg(e.prefixLength()));
                const QString text = QStringLiteral("%1/%2").arg(netz.first.toString()).arg(netz.second);
                QVERIFY2(alle.contains(text), qPrintable(alle));
                QVERIFY(ModOffTex(ModZie{e.ip(), 1502}).contains(text));
            }
}

QTEST_GUILESS_MAIN(TstModStr)
#include "tst_modstr.moc"
