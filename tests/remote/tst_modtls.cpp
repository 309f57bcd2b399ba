// SPDX-License-Identifier: GPL-3.0-or-later
// The role in a client certificate, as the DER bytes of its extension, the
// server's TLS directory refused before anything listens, and what clients
// that never finish their handshake can make the server hold. The roles
// against real peers: tls_e2e.sh.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "remote/ModTls.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

// Feeds hex strings to ModRolLes and directories of dummy files to ModTlsLes, both as table-driven
// cases that compare the result and the name or message handed back. The last test is the only one
// that opens sockets: it has openssl make a CA, a server and a client certificate, loads them
// through ModTlsLes and starts ModTls on a simulated module. Server and clients share one thread,
// so each wait there has to run the event loop.
class TstModTls : public QObject {
    Q_OBJECT
private slots:
    void rolle_data();
    void rolle();
    void verzeichnis_data();
    void verzeichnis();
    void handshakesBegrenzt();
};

void TstModTls::rolle_data()
{
    QTest::addColumn<QByteArray>("der");  // hex
    QTest::addColumn<int>("rolle");
    QTest::addColumn<QString>("name");
    const auto z = [](const char* n, const char* der, ModRol r, const char* name) {
        // QByteArray::fromHex skips characters that are not hex digits, so a blank inside a row's
        // string does no harm.
        QTest::newRow(n) << QByteArray::fromHex(der) << int(r) << QString::fromUtf8(name);
    };
    z("Leser", "0c054c65736572", ModRol::Leser, "Leser");
    z("Bediener", "0c084265646965 6e6572", ModRol::Bediener, "Bediener");
    // A well-formed string that names no role still hands its text back; only the malformed rows
    // leave the name empty.
    z("unknown role", "0c0447617374", ModRol::Keine, "Gast");
    z("other case", "0c056c65736572", ModRol::Keine, "leser");
    z("PrintableString, not UTF8String", "13054c65736572", ModRol::Keine, "");
    z("length too long", "0c064c65736572", ModRol::Keine, "");
    // Length 4 covers "Lese", so the final 72 is left over and the value is refused, just as with
    // an extra byte after a correct length.
    z("length too short", "0c044c65736572", ModRol::Keine, "");
    z("trailing byte", "0c054c6573657200", ModRol::Keine, "");
    // 81 announces one length byte, 05. This form is accepted although DER asks for the shortest
    // one; the two-byte form 82 00 05 is refused.
    z("long form length", "0c81054c65736572", ModRol::Leser, "Leser");
    z("long form, two bytes", "0c8200054c65736572", ModRol::Keine, "");
    // c3 opens a two-byte sequence, but 28 is no continuation byte.
    z("bad UTF-8", "0c02c328", ModRol::Keine, "");
    z("empty string", "0c00", ModRol::Keine, "");
    z("nothing", "", ModRol::Keine, "");
}

void TstModTls::rolle()
{
    QFETCH(QByteArray, der);
    QFETCH(int, rolle);
    QFETCH(QString, name);
    QString n;
    QCOMPARE(int(ModRolLes(der, &n)), rolle);
    QCOMPARE(n, name);
}

void TstModTls::verzeichnis_data()
{
    QTest::addColumn<QStringList>("dateien");  // files made, "name:mode"
    QTest::addColumn<QString>("fehler");       // part of the German message
    QTest::newRow("empty directory") << QStringList{} << "zertifikat.pem“ fehlt";
    QTest::newRow("no CA") << QStringList{"zertifikat.pem:644", "schluessel.pem:600"} << "ca.pem“ fehlt";
    QTest::newRow("key readable by all") << QStringList{"zertifikat.pem:644", "schluessel.pem:644", "ca.pem:644"}
                                         << "für jeden Benutzer lesbar";
    // Mode 602 lets other users write but not read, and is refused with the same message as a
    // readable key.
    QTest::newRow("key writable by all") << QStringList{"zertifikat.pem:644", "schluessel.pem:602", "ca.pem:644"}
                                         << "für jeden Benutzer lesbar";
    // All three files hold the same non-PEM text, so this row also fixes that the key is
    // complained about, not the certificate.
    QTest::newRow("no key in the key file") << QStringList{"zertifikat.pem:644", "schluessel.pem:600", "ca.pem:644"}
                                            << "keinen unverschlüsselten privaten Schlüssel";
}

void TstModTls::verzeichnis()
{
    QFETCH(QStringList, dateien);
    QFETCH(QString, fehler);
    QTemporaryDir dir;
    for (const QString& d : dateien) {
        QFile f(dir.filePath(d.section(u':', 0, 0)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kein PEM\n");
        f.close();
        const QByteArray pfad = QFile::encodeName(f.fileName());
        // The part after the colon is read as octal, "600" giving 0600. chmod sets the mode
        // exactly, whatever the umask took away when the file was created.
        QCOMPARE(::chmod(pfad.constData(), mode_t(d.section(u':', 1).toUInt(nullptr, 8))), 0);
    }
    QString f;
    QVERIFY(!ModTlsLes(dir.path(), &f));
    QVERIFY2(f.startsWith(QLatin1String("--modbus-tls: ")) && f.contains(fehler), qPrintable(f));
}

namespace {

bool Openssl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished also returns false when openssl could not be started, so a missing program
    // fails the calling test.
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

}  // namespace

// Every place taken by a client that never starts its handshake: a further
// one gets in in place of the one waiting longest, each is dropped after the
// handshake limit, and then a client with a certificate is answered.
void TstModTls::handshakesBegrenzt()
{
    QTemporaryDir dir;
    const auto d = [&dir](const char* n) { return dir.filePath(QLatin1String(n)); };
    const QString oid = QLatin1String(ModRolOid);
    QVERIFY(Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d("ca.key"), "-out", d("ca.pem"),
                     "-days", "2", "-subj", "/CN=ca", "-addext", "basicConstraints=critical,CA:TRUE"}));
    for (const char* n : {"zertifikat", "leser"}) {
        QFile ext(d("ext"));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        // The client's extension becomes 0c 05 "Leser", the first row of rolle_data. The server
        // certificate instead names the address that the TLS client below connects to and
        // verifies.
        ext.write(qstrcmp(n, "leser") == 0 ? (oid + QStringLiteral("=ASN1:UTF8String:Leser\n")).toUtf8()
                                           : QByteArray("subjectAltName=IP:127.0.0.1\n"));
        ext.close();
        const QString key = d(qstrcmp(n, "leser") == 0 ? "leser.key" : "schluessel.pem");
        QVERIFY(Openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", d("csr"), "-subj",
                         QStringLiteral("/CN=%1").arg(QLatin1String(n))}));
        QVERIFY(Openssl({"x509", "-req", "-in", d("csr"), "-CA", d("ca.pem"), "-CAkey", d("ca.key"), "-CAcreateserial",
                         "-days", "2", "-extfile", d("ext"), "-out", dir.filePath(QLatin1String(n) + ".pem")}));
    }
    // With a key open to every user ModTlsLes would refuse the directory.
    QFile::setPermissions(d("schluessel.pem"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString fehler;
    const std::optional<QSslConfiguration> konf = ModTlsLes(dir.path(), &fehler);
    QVERIFY2(konf, qPrintable(fehler));

    SimMod sim;
    ModBus bus(sim);
    KanMod mod(bus);
    ModTls ser(mod, *konf);
    // 1500 ms must be long enough for all VerMax sockets to be pending at once, and short enough
    // for them all to be dropped within the 5000 ms waited below.
    ser.fristenSet(1500, ModTls::TeiMs, ModTls::StaMs);
    // Port 0 lets the system pick a free port; the clients ask ser.port() for it.
    QVERIFY2(ser.starten(QHostAddress::LocalHost, 0, &fehler), qPrintable(fehler));
    std::vector<std::unique_ptr<QTcpSocket>> stumm;
    for (int i = 0; i < ModTls::VerMax; ++i) {
        // Plain TCP sockets send no TLS greeting, so the server keeps waiting. The vector keeps
        // them open until the test ends.
        stumm.push_back(std::make_unique<QTcpSocket>());
        stumm.back()->connectToHost(QHostAddress::LocalHost, ser.port());
    }
    QTRY_COMPARE(ser.handshakes(), ModTls::VerMax);
    // One more gets in, in place of the handshake waiting longest.
    QTcpSocket zuviel;
    zuviel.connectToHost(QHostAddress::LocalHost, ser.port());
    QTRY_COMPARE(stumm.front()->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(zuviel.state(), QAbstractSocket::ConnectedState);
    // The count stays at VerMax because the newcomer replaced a connection instead of adding one.
    QCOMPARE(ser.verbindungen(), ModTls::VerMax);
    // None finishes: each is dropped after the handshake limit.
    QTRY_COMPARE_WITH_TIMEOUT(ser.verbindungen(), 0, 5000);
    QTRY_COMPARE(zuviel.state(), QAbstractSocket::UnconnectedState);

    QSslSocket c;
    QSslConfiguration k = QSslConfiguration::defaultConfiguration();
    // The server's certificate is signed by the CA made above, which no system store knows;
    // without this the client would reject it.
    k.setCaCertificates(QSslCertificate::fromPath(d("ca.pem")));
    k.setLocalCertificate(QSslCertificate::fromPath(d("leser.pem")).value(0));
    QFile lk(d("leser.key"));
    QVERIFY(lk.open(QIODevice::ReadOnly));
    k.setPrivateKey(QSslKey(lk.readAll(), QSsl::Rsa));
    c.setSslConfiguration(k);
    c.connectToHostEncrypted(QStringLiteral("127.0.0.1"), ser.port());
    // The server lives in this thread: wait in the event loop, not in a blocking call.
    QTRY_VERIFY2_WITH_TIMEOUT(c.isEncrypted(), qPrintable(c.errorString()), 10000);
    // A Modbus TCP request: transaction 1, protocol 0, 6 bytes to follow, unit 1, function 4 (read
    // input registers), start 0, two registers.
    c.write(QByteArray::fromHex("000100000006010400000002"));
    QByteArray a;
    // The reply may come in pieces, so each retry appends what has arrived. Complete it has 13
    // bytes: 6 up to the length field, then the 7 it announces (unit, function, byte count 4, four
    // data bytes).
    QTRY_VERIFY((a += c.readAll()).size() >= 13);
    QCOMPARE(a.toHex(), QByteArray("000100000007010404000000 00").replace(' ', ""));
}

QTEST_GUILESS_MAIN(TstModTls)
#include "tst_modtls.moc"
