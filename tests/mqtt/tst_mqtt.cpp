// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT options, the login file, the command topics and payloads, and
// the discovery messages.
#include "app/ProOpt.h"
#include "mqtt/MqtAdr.h"
#include "mqtt/MqtTop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

class TstMqtt : public QObject {
    Q_OBJECT
private slots:
    void optionen_data();
    void optionen();
    void zugang_data();
    void zugang();
    void zugangUmgebung();
    void befehle_data();
    void befehle();
    void konfig();
    void kennung_data();
    void kennung();
};

void TstMqtt::optionen_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("ziel");    // MqtZieTex; empty: no client
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("modbus");     // a Modbus server beside it
    QTest::addColumn<QString>("fehler");  // start of the German message

    const auto z = [](const char* zeile, QStringList args, const char* ziel, const char* name, bool modbus,
                      const char* fehler) {
        QTest::newRow(zeile) << args << QString::fromUtf8(ziel) << QString::fromUtf8(name) << modbus
                             << QString::fromUtf8(fehler);
    };
    z("plain, default port", {"--mqtt=mqtt://broker.local", "--mqtt-name=w1"}, "mqtt://broker.local:1883", "w1", false, "");
    z("tls, default port", {"--mqtt=mqtts://broker.local", "--mqtt-name=w1"}, "mqtts://broker.local:8883", "w1", false, "");
    z("port and trailing slash", {"--mqtt=mqtt://10.0.0.5:1884/", "--mqtt-name=a.b_c-d"}, "mqtt://10.0.0.5:1884",
      "a.b_c-d", false, "");
    z("IPv6", {"--mqtt=mqtt://[::1]:1883", "--mqtt-name=x"}, "mqtt://[::1]:1883", "x", false, "");
    // Found by fuzzing: the scope of an IPv6 address was taken for a placeholder.
    z("IPv6 with a scope like a placeholder", {"--mqtt=mqtts://[fe80::1%1]", "--mqtt-name=x"}, "mqtts://[fe80::1%1]:8883",
      "x", false, "");
    z("umlaut in the name", {"--mqtt=mqtt://h", "--mqtt-name=Prüfstand"}, "mqtt://h:1883", "Prüfstand", false, "");
    z("headless: no Modbus beside MQTT", {"--headless", "--mqtt=mqtt://h", "--mqtt-name=x"}, "mqtt://h:1883", "x",
      false, "");
    z("headless: Modbus when asked", {"--headless", "--modbus", "--mqtt=mqtt://h", "--mqtt-name=x"}, "mqtt://h:1883",
      "x", true, "");
    z("other scheme", {"--mqtt=tcp://h:1883"}, "", "", false, "--mqtt: „tcp://h:1883“ beginnt nicht mit mqtt://");
    z("no scheme", {"--mqtt=h:1883"}, "", "", false, "--mqtt: „h:1883“ beginnt nicht");
    z("no host", {"--mqtt=mqtt://:1883"}, "", "", false, "--mqtt: „mqtt://:1883“ nennt keinen Rechner");
    z("path", {"--mqtt=mqtt://h/x"}, "", "", false, "--mqtt: „mqtt://h/x“ enthält einen Pfad");
    z("query", {"--mqtt=mqtt://h?x=1"}, "", "", false, "--mqtt: „mqtt://h?x=1“ enthält einen Pfad");
    z("port 0", {"--mqtt=mqtt://h:0"}, "", "", false, "--mqtt: der Port „0“ liegt nicht");
    z("port too big", {"--mqtt=mqtt://h:65536"}, "", "", false, "--mqtt: der Port „65536“");
    z("port with sign", {"--mqtt=mqtt://h:+80"}, "", "", false, "--mqtt: der Port „+80“");
    z("colon without port", {"--mqtt=mqtt://h:"}, "", "", false, "--mqtt: „mqtt://h:“ hat einen Doppelpunkt");
    z("bare IPv6", {"--mqtt=mqtt://::1"}, "", "", false, "--mqtt: „mqtt://::1“ enthält eine IPv6-Adresse ohne");
    z("IPv4 in brackets", {"--mqtt=mqtt://[127.0.0.1]"}, "", "", false, "--mqtt: „mqtt://[127.0.0.1]“ hat in eckigen");
    z("bad host name", {"--mqtt=mqtt://-h_x"}, "", "", false, "--mqtt: „mqtt://-h_x“ nennt keinen gültigen");
    z("name with a slash", {"--mqtt=mqtt://h", "--mqtt-name=a/b"}, "", "", false, "--mqtt-name: „a/b“ enthält einen Schrägstrich");
    z("name with +", {"--mqtt=mqtt://h", "--mqtt-name=a+"}, "", "", false, "--mqtt-name: „a+“ enthält ein Platzhalter");
    z("name with #", {"--mqtt=mqtt://h", "--mqtt-name=#"}, "", "", false, "--mqtt-name: „#“ enthält ein Platzhalter");
    z("empty name", {"--mqtt=mqtt://h", "--mqtt-name="}, "", "", false, "--mqtt-name: „“ ist leer");
    z("name with a blank", {"--mqtt=mqtt://h", "--mqtt-name=a b"}, "", "", false, "--mqtt-name: „a b“ enthält ein Leer");
    z("name with NUL", {"--mqtt=mqtt://h", QStringLiteral("--mqtt-name=a") + QChar(0) + u'b'}, "", "", false,
      "--mqtt-name:");
    z("name too long", {"--mqtt=mqtt://h", "--mqtt-name=" + QString(65, u'x')}, "", "", false, "--mqtt-name:");
    z("name with $", {"--mqtt=mqtt://h", "--mqtt-name=$SYS"}, "", "", false, "--mqtt-name: „$SYS“ beginnt mit $");
    z("CA without TLS", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-ca=/etc/ssl/ca.pem"}, "", "", false,
      "--mqtt-ca gilt nur");
    z("name without --mqtt", {"--mqtt-name=x"}, "", "", false, "--mqtt-name gilt nur zusammen mit --mqtt=URL.");
    z("discovery value", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-discovery=vielleicht"}, "", "", false,
      "--mqtt-discovery: „vielleicht“ ist weder ja noch nein.");
    z("missing value", {"--mqtt"}, "", "", false, "--mqtt verlangt die Adresse des Brokers");
}

void TstMqtt::optionen()
{
    QFETCH(QStringList, args);
    QFETCH(QString, ziel);
    QFETCH(QString, name);
    QFETCH(bool, modbus);
    QFETCH(QString, fehler);
    const ProOpt o = ProOptLes(args);
    QVERIFY2(fehler.isEmpty() ? o.fehler.isEmpty() : o.fehler.startsWith(fehler), qPrintable(o.fehler));
    if (!fehler.isEmpty())
        return;
    QCOMPARE(o.mqtt ? MqtZieTex(o.mqtt->ziel) : QString(), ziel);
    QCOMPARE(o.mqtt->name, name);
    QCOMPARE(o.modbus.has_value(), modbus);
}

void TstMqtt::zugang_data()
{
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QString>("benutzer");
    QTest::addColumn<QByteArray>("passwort");
    QTest::addColumn<QString>("fehler");

    QTest::newRow("two lines") << QByteArray("modul\ngeheim\n") << "modul" << QByteArray("geheim") << "";
    QTest::newRow("CRLF, no final line end") << QByteArray("modul\r\ngeh eim") << "modul" << QByteArray("geh eim") << "";
    QTest::newRow("blanks kept") << QByteArray("modul\n  x  \n") << "modul" << QByteArray("  x  ") << "";
    QTest::newRow("user alone") << QByteArray("modul\n") << "modul" << QByteArray() << "";
    QTest::newRow("empty file: no login") << QByteArray() << "" << QByteArray() << "";
    QTest::newRow("password without user") << QByteArray("\ngeheim\n") << "" << QByteArray() << "die erste Zeile";
    QTest::newRow("a third line") << QByteArray("a\nb\nc\n") << "" << QByteArray() << "mehr als zwei Zeilen";
    QTest::newRow("NUL") << QByteArray("a\nb\0c\n", 6) << "" << QByteArray() << "enthält ein Nullzeichen";
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\nx\n") << "" << QByteArray() << "kein gültiges UTF-8";
    QTest::newRow("too long") << QByteArray(5000, 'x') << "" << QByteArray() << "länger als 4096 Bytes";
}

void TstMqtt::zugang()
{
    QFETCH(QByteArray, inhalt);
    QFETCH(QString, benutzer);
    QFETCH(QByteArray, passwort);
    QFETCH(QString, fehler);
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("zugang"));
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString ist, hinweis;
    const std::optional<MqtZug> z = MqtZugLes(pfad, &ist, &hinweis);
    QVERIFY2(fehler.isEmpty() ? ist.isEmpty() : ist.contains(fehler), qPrintable(ist));
    QVERIFY(hinweis.isEmpty());
    if (!fehler.isEmpty()) {
        QVERIFY(!z);
        return;
    }
    QCOMPARE(z->benutzer, benutzer);
    QCOMPARE(z->passwort, passwort);

    // Readable by others: a note, and the login still read.
    f.setPermissions(f.permissions() | QFileDevice::ReadOther);
    QVERIFY(MqtZugLes(pfad, &ist, &hinweis));
    QVERIFY2(hinweis.contains(QStringLiteral("chmod 600")), qPrintable(hinweis));
}

void TstMqtt::zugangUmgebung()
{
    // A password typed where the file belongs is never repeated.
    QString fehler;
    QVERIFY(!MqtZugLes(QStringLiteral("Sehr-Geheim"), &fehler));
    QVERIFY2(!fehler.contains(QStringLiteral("Sehr-Geheim")) && fehler.contains(QStringLiteral("nie das Passwort")),
             qPrintable(fehler));
    const ProOpt o = ProOptLes({QStringLiteral("--mqtt-password=Sehr-Geheim")});
    QVERIFY2(!o.fehler.contains(QStringLiteral("Geheim")), qPrintable(o.fehler));
    const ProOpt u = ProOptLes({QStringLiteral("--mqtt=mqtt://modul:Sehr-Geheim@h")});
    QVERIFY2(!u.fehler.isEmpty() && !u.fehler.contains(QStringLiteral("Geheim")), qPrintable(u.fehler));

    // From the environment, and gone from it afterwards.
    qputenv("YRN_MQTT_BENUTZER", "modul");
    qputenv("YRN_MQTT_PASSWORT", "Sehr-Geheim");
    std::optional<MqtZug> z = MqtZugUmg(&fehler);
    QVERIFY(z);
    QCOMPARE(z->benutzer, QStringLiteral("modul"));
    QCOMPARE(z->passwort, QByteArray("Sehr-Geheim"));
    QVERIFY(!std::getenv("YRN_MQTT_PASSWORT") && !std::getenv("YRN_MQTT_BENUTZER"));
    qputenv("YRN_MQTT_PASSWORT", "x");
    QVERIFY(!MqtZugUmg(&fehler));
    QVERIFY(fehler.contains(QStringLiteral("YRN_MQTT_BENUTZER nicht")));
    qunsetenv("YRN_MQTT_PASSWORT");
    z = MqtZugUmg(&fehler);
    QVERIFY(z && z->leer());
}

void TstMqtt::befehle_data()
{
    QTest::addColumn<QByteArray>("topic");
    QTest::addColumn<QByteArray>("nutz");
    QTest::addColumn<int>("art");
    QTest::addColumn<int>("kanal");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("tun");   // Bit: MqtBef::Tun; Byte: the value
    QTest::addColumn<QString>("fehler");

    using A = MqtBef::Art;
    using T = MqtBef::Tun;
    const QByteArray w = "yrn-win/w1/";
    const auto z = [](const char* zeile, const QByteArray& t, const QByteArray& n, A a, Kanal k, int b, int tun,
                      const char* f) {
        QTest::newRow(zeile) << t << n << int(a) << int(k) << b << tun << QString::fromUtf8(f);
    };
    z("bit on", w + "A0/3/set", "ON", A::Bit, Kanal::A0, 3, int(T::Ein), "");
    z("bit off, lower case, blanks", w + "A1/7/set", " off\n", A::Bit, Kanal::A1, 7, int(T::Aus), "");
    z("toggle", w + "A0/0/set", "TOGGLE", A::Bit, Kanal::A0, 0, int(T::Um), "");
    z("byte", w + "A1/set", "255", A::Byte, Kanal::A1, 0, 255, "");
    z("byte 0", w + "A0/set", "0", A::Byte, Kanal::A0, 0, 0, "");
    z("byte leading zeros", w + "A0/set", "007", A::Byte, Kanal::A0, 0, 7, "");
    z("byte 256", w + "A0/set", "256", A::Fehler, Kanal::A0, 0, 0, "„256“ ist kein Wert von 0 bis 255");
    z("byte negative", w + "A0/set", "-1", A::Fehler, Kanal::A0, 0, 0, "ist kein Wert");
    z("byte hex", w + "A0/set", "0x10", A::Fehler, Kanal::A0, 0, 0, "ist kein Wert");
    z("byte empty", w + "A0/set", "", A::Fehler, Kanal::A0, 0, 0, "„“ ist kein Wert");
    z("byte with text", w + "A0/set", "12a", A::Fehler, Kanal::A0, 0, 0, "ist kein Wert");
    z("bit with a number", w + "A0/3/set", "1", A::Fehler, Kanal::A0, 0, 0, "ist kein Befehl (erlaubt: ON, OFF, TOGGLE)");
    z("bit unprintable", w + "A0/3/set", QByteArray("\x01\xff", 2), A::Fehler, Kanal::A0, 0, 0, "„??“ ist kein Befehl");
    z("oversized", w + "A0/3/set", QByteArray(33, 'O'), A::Fehler, Kanal::A0, 0, 0, "ist zu lang (33 Bytes, höchstens 32)");
    z("another module", "yrn-win/w2/A0/3/set", "ON", A::Fremd, Kanal::A0, 0, 0, "");
    z("prefix of the name", "yrn-win/w1x/A0/3/set", "ON", A::Fremd, Kanal::A0, 0, 0, "");
    z("input channel", w + "E0/3/set", "ON", A::Fremd, Kanal::A0, 0, 0, "");
    z("bit 8", w + "A0/8/set", "ON", A::Fremd, Kanal::A0, 0, 0, "");
    z("bit 10", w + "A0/10/set", "ON", A::Fremd, Kanal::A0, 0, 0, "");
    z("deeper", w + "A0/3/x/set", "ON", A::Fremd, Kanal::A0, 0, 0, "");
    z("state topic", w + "A0/3", "ON", A::Fremd, Kanal::A0, 0, 0, "");
    z("status", w + "status", "offline", A::Fremd, Kanal::A0, 0, 0, "");
    z("root only", "yrn-win/w1/set", "1", A::Fremd, Kanal::A0, 0, 0, "");
}

void TstMqtt::befehle()
{
    QFETCH(QByteArray, topic);
    QFETCH(QByteArray, nutz);
    QFETCH(int, art);
    QFETCH(int, kanal);
    QFETCH(int, bit);
    QFETCH(int, tun);
    QFETCH(QString, fehler);
    const MqtBef b = MqtBefLes("yrn-win/w1", topic, nutz);
    QCOMPARE(int(b.art), art);
    if (b.art == MqtBef::Art::Fehler) {
        QVERIFY2(b.fehler.contains(fehler) && b.fehler.startsWith(QString::fromUtf8(topic)), qPrintable(b.fehler));
        return;
    }
    if (b.art == MqtBef::Art::Fremd)
        return;
    QCOMPARE(int(b.kanal), kanal);
    if (b.art == MqtBef::Art::Bit) {
        QCOMPARE(int(b.bit), bit);
        QCOMPARE(int(b.tun), tun);
    } else {
        QCOMPARE(int(b.wert), tun);
    }
}

void TstMqtt::konfig()
{
    // An output: a switch with command topic; an input: a binary sensor without.
    const QJsonObject s = QJsonDocument::fromJson(MqtKonfig(QStringLiteral("w1"), Kanal::A1, 6,
                                                            QStringLiteral("Lüfter „Halle“"), QStringLiteral("1.2")))
                              .object();
    QCOMPARE(MqtKonTop(QStringLiteral("w1"), Kanal::A1, 6), QByteArray("homeassistant/switch/yrn-win_w1/A1_6/config"));
    QCOMPARE(s[QStringLiteral("name")].toString(), QStringLiteral("Lüfter „Halle“"));
    QCOMPARE(s[QStringLiteral("unique_id")].toString(), QStringLiteral("yrn-win_w1_A1_6"));
    QCOMPARE(s[QStringLiteral("state_topic")].toString(), QStringLiteral("yrn-win/w1/A1/6"));
    QCOMPARE(s[QStringLiteral("command_topic")].toString(), QStringLiteral("yrn-win/w1/A1/6/set"));
    QCOMPARE(s[QStringLiteral("availability_topic")].toString(), QStringLiteral("yrn-win/w1/status"));
    QCOMPARE(s[QStringLiteral("payload_not_available")].toString(), QStringLiteral("offline"));
    QCOMPARE(s[QStringLiteral("device")][QStringLiteral("identifiers")].toArray().first().toString(),
             QStringLiteral("yrn-win_w1"));
    QCOMPARE(s[QStringLiteral("device")][QStringLiteral("sw_version")].toString(), QStringLiteral("1.2"));

    const QJsonObject e = QJsonDocument::fromJson(MqtKonfig(QStringLiteral("w1"), Kanal::E0, 0, QString(),
                                                            QStringLiteral("1.2")))
                              .object();
    QCOMPARE(MqtKonTop(QStringLiteral("w1"), Kanal::E0, 0),
             QByteArray("homeassistant/binary_sensor/yrn-win_w1/E0_0/config"));
    QCOMPARE(e[QStringLiteral("name")].toString(), QStringLiteral("E0.0"));  // no channel name yet
    QVERIFY(!e.contains(QStringLiteral("command_topic")));
    QCOMPARE(e[QStringLiteral("payload_on")].toString(), QStringLiteral("ON"));
}

void TstMqtt::kennung_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("dot and underscore") << "werk.1" << "werk_1";
    QTest::newRow("umlaut") << "Prüf" << "Pr_f";
    QTest::newRow("case") << "Halle" << "halle";
}

void TstMqtt::kennung()
{
    // Names that the id alphabet would make equal stay apart.
    QFETCH(QString, a);
    QFETCH(QString, b);
    const QString ia = MqtKenId(a), ib = MqtKenId(b);
    QVERIFY2(ia != ib, qPrintable(ia));
    for (const QString& id : {ia, ib})
        for (const QChar c : id)
            QVERIFY2((c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-', qPrintable(id));
    QCOMPARE(MqtKenId(a), ia);  // stable from run to run
}

QTEST_GUILESS_MAIN(TstMqtt)
#include "tst_mqtt.moc"
