// SPDX-License-Identifier: GPL-3.0-or-later
// The role in a client certificate, as the DER bytes of its extension, and
// the server's TLS directory refused before anything listens. The handshake
// and the roles against real peers: tls_e2e.sh.
#include "remote/ModTls.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TstModTls : public QObject {
    Q_OBJECT
private slots:
    void rolle_data();
    void rolle();
    void verzeichnis_data();
    void verzeichnis();
};

void TstModTls::rolle_data()
{
    QTest::addColumn<QByteArray>("der");  // hex
    QTest::addColumn<int>("rolle");
    QTest::addColumn<QString>("name");
    const auto z = [](const char* n, const char* der, ModRol r, const char* name) {
        QTest::newRow(n) << QByteArray::fromHex(der) << int(r) << QString::fromUtf8(name);
    };
    z("Leser", "0c054c65736572", ModRol::Leser, "Leser");
    z("Bediener", "0c084265646965 6e6572", ModRol::Bediener, "Bediener");
    z("unknown role", "0c0447617374", ModRol::Keine, "Gast");
    z("other case", "0c056c65736572", ModRol::Keine, "leser");
    z("PrintableString, not UTF8String", "13054c65736572", ModRol::Keine, "");
    z("length too long", "0c064c65736572", ModRol::Keine, "");
    z("length too short", "0c044c65736572", ModRol::Keine, "");
    z("trailing byte", "0c054c6573657200", ModRol::Keine, "");
    z("long form length", "0c81054c65736572", ModRol::Leser, "Leser");
    z("long form, two bytes", "0c8200054c65736572", ModRol::Keine, "");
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
    QTest::newRow("key writable by all") << QStringList{"zertifikat.pem:644", "schluessel.pem:602", "ca.pem:644"}
                                         << "für jeden Benutzer lesbar";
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
        QCOMPARE(::chmod(pfad.constData(), mode_t(d.section(u':', 1).toUInt(nullptr, 8))), 0);
    }
    QString f;
    QVERIFY(!ModTlsLes(dir.path(), &f));
    QVERIFY2(f.startsWith(QLatin1String("--modbus-tls: ")) && f.contains(fehler), qPrintable(f));
}

QTEST_GUILESS_MAIN(TstModTls)
#include "tst_modtls.moc"
