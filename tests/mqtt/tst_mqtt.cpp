// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT options, the login file, the command topics and payloads, and
// the discovery messages.
#include "app/MqtLau.h"
#include "app/ProOpt.h"
#include "mqtt/MqtVer.h"
#include "settings/DatFor.h"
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
    void json_data();
    void json();
    void kanalNamen();
    void hinweiseBeide();
    void kennungVonMosquittoAbgewiesen();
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
    // The name rule: letters of any script, 0-9, - _ . and nothing else;
    // the message says exactly that.
    const char* nf = "enthält ein nicht erlaubtes Zeichen: ";
    const auto n = [&](const char* zeile, const QString& name, const QString& zeichen) {
        QTest::newRow(zeile) << QStringList{QStringLiteral("--mqtt=mqtt://h"), QStringLiteral("--mqtt-name=") + name}
                             << (zeichen.isEmpty() ? QStringLiteral("mqtt://h:1883") : QString()) << QString() << false
                             << (zeichen.isEmpty() ? QString() : QString::fromUtf8(nf) + zeichen);
    };
    n("name: Greek, Cyrillic, CJK letters", QStringLiteral("Πρόβα-Проба_試験.1"), QString());
    n("name with a slash", QStringLiteral("a/b"), QStringLiteral("„/“ (U+002F)"));
    n("name with +", QStringLiteral("a+"), QStringLiteral("„+“ (U+002B)"));
    n("name with #", QStringLiteral("#"), QStringLiteral("„#“ (U+0023)"));
    n("name with a blank", QStringLiteral("a b"), QStringLiteral("„ “ (U+0020)"));
    n("name with NUL", QStringLiteral("a") + QChar(0) + u'b', QStringLiteral("(U+0000)"));
    n("name with $", QStringLiteral("$SYS"), QStringLiteral("„$“ (U+0024)"));
    n("name with U+FFFF", QStringLiteral("a") + QChar(0xFFFF), QStringLiteral("(U+FFFF)"));
    n("name with U+FFFE", QStringLiteral("a") + QChar(0xFFFE), QStringLiteral("(U+FFFE)"));
    n("name with U+FDD0", QStringLiteral("a") + QChar(0xFDD0), QStringLiteral("(U+FDD0)"));
    n("name with U+10FFFF", QStringLiteral("a") + QString::fromUcs4(U"\U0010FFFF"), QStringLiteral("(U+10FFFF)"));
    n("invalid UTF-8 (read as U+FFFD)", QString::fromUtf8("a\xff"), QStringLiteral("ungültiges UTF-8 oder U+FFFD"));
    n("lone surrogate", QStringLiteral("a") + QChar(0xD800), QStringLiteral("ungültiges UTF-8 oder U+FFFD"));
    n("emoji", QString::fromUcs4(U"a\U0001F600"), QStringLiteral("„\U0001F600“ (U+1F600)"));
    n("euro sign", QStringLiteral("a€"), QStringLiteral("„€“ (U+20AC)"));
    n("quote", QStringLiteral("a\""), QStringLiteral("„\"“ (U+0022)"));
    n("apostrophe", QStringLiteral("a'"), QStringLiteral("„'“ (U+0027)"));
    n("backslash", QStringLiteral("a\\"), QStringLiteral("„\\“ (U+005C)"));
    n("angle bracket", QStringLiteral("a<"), QStringLiteral("„<“ (U+003C)"));
    n("ampersand", QStringLiteral("a&"), QStringLiteral("„&“ (U+0026)"));
    n("percent", QStringLiteral("a%"), QStringLiteral("„%“ (U+0025)"));
    n("combining mark", QStringLiteral("Pru") + QChar(0x0308), QStringLiteral("„") + QChar(0x0308) + QStringLiteral("“ (U+0308)"));
    n("soft hyphen", QStringLiteral("a") + QChar(0x00AD), QStringLiteral("(U+00AD)"));
    z("empty name", {"--mqtt=mqtt://h", "--mqtt-name="}, "", "", false, "--mqtt-name: „“ ist leer");
    z("name too long", {"--mqtt=mqtt://h", "--mqtt-name=" + QString(65, u'x')}, "", "", false, "--mqtt-name:");
    z("name of 64 bytes", {"--mqtt=mqtt://h", "--mqtt-name=" + QString(32, u'ä')}, "mqtt://h:1883", "", false, "");
    z("prefix", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-praefix=werk/halle-2"}, "mqtt://h:1883", "x", false, "");
    z("prefix with an empty level", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-praefix=werk//x"}, "", "", false,
      "--mqtt-praefix: „werk//x“ hat eine leere Ebene");
    z("prefix with +", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-praefix=a/+"}, "", "", false,
      "--mqtt-praefix: „a/+“ enthält ein nicht erlaubtes Zeichen: „+“");
    z("discovery prefix with #", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-discovery-praefix=#"}, "", "", false,
      "--mqtt-discovery-praefix: „#“ enthält");
    z("certificate without TLS", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-zertifikat=a", "--mqtt-schluessel=b"},
      "", "", false, "--mqtt-zertifikat und --mqtt-schluessel gelten nur");
    z("certificate without key", {"--mqtt=mqtts://h", "--mqtt-name=x", "--mqtt-zertifikat=a"}, "", "", false,
      "--mqtt-zertifikat verlangt auch den Schlüssel");
    z("key without certificate", {"--mqtt=mqtts://h", "--mqtt-name=x", "--mqtt-schluessel=a"}, "", "", false,
      "--mqtt-schluessel gilt nur zusammen");
    z("channel names without --mqtt", {"--kanaele=K.INI"}, "", "", false, "--kanaele gilt nur zusammen mit --mqtt");
    z("CA without TLS", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-ca=/etc/ssl/ca.pem"}, "", "", false,
      "--mqtt-ca gilt nur");
    z("name without --mqtt", {"--mqtt-name=x"}, "", "", false, "--mqtt-name gilt nur zusammen mit --mqtt=URL.");
    z("discovery value", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-discovery=vielleicht"}, "", "", false,
      "--mqtt-discovery: „vielleicht“ ist weder ja noch nein noch geraet.");
    z("missing value", {"--mqtt"}, "", "", false, "--mqtt verlangt die Adresse des Brokers");
    z("device classes", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-klasse=E0.3=door,A1.0=outlet"},
      "mqtt://h:1883", "x", false, "");
    z("a switch's class for an input", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-klasse=E0.3=outlet"}, "", "",
      false, "--mqtt-klasse: „outlet“ ist keine Geräteklasse von Home Assistant für einen Eingang");
    z("a sensor's class for an output", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-klasse=A0.1=door"}, "", "",
      false, "--mqtt-klasse: „door“ ist keine Geräteklasse von Home Assistant für einen Ausgang");
    z("no such bit", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-klasse=E2.0=door"}, "", "", false,
      "--mqtt-klasse: „E2.0=door“ ist kein Bit mit Klasse");
    z("inverted", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-invertiert=E0.2,E1.0"}, "mqtt://h:1883", "x", false,
      "");
    z("inverted, no such bit", {"--mqtt=mqtt://h", "--mqtt-name=x", "--mqtt-invertiert=E0.8"}, "", "", false,
      "--mqtt-invertiert: „E0.8“ ist kein Bit");
    z("class without --mqtt", {"--mqtt-klasse=E0.3=door"}, "", "", false, "--mqtt-klasse gilt nur zusammen mit --mqtt");
}

void TstMqtt::optionen()
{
    QFETCH(QStringList, args);
    QFETCH(QString, ziel);
    QFETCH(QString, name);
    QFETCH(bool, modbus);
    QFETCH(QString, fehler);
    const ProOpt o = ProOptLes(args);
    QVERIFY2(fehler.isEmpty() ? o.fehler.isEmpty() : o.fehler.startsWith(fehler) || o.fehler.contains(fehler),
             qPrintable(o.fehler));
    if (o.fehler.startsWith(QLatin1String("--mqtt-name:")))
        QVERIFY2(o.fehler.contains(QStringLiteral("erlaubt sind nur Buchstaben, die Ziffern 0–9, Bindestrich, "
                                                  "Unterstrich und Punkt")),
                 qPrintable(o.fehler));
    if (!fehler.isEmpty())
        return;
    QCOMPARE(o.mqtt ? MqtZieTex(o.mqtt->ziel) : QString(), ziel);
    if (!name.isEmpty())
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
    // Glued to the option's name, without "=".
    for (const char* a : {"--mqtt-passwortSehr-Geheim", "--mqtt-passwort-Sehr-Geheim", "-mqtt-passwortSehr-Geheim"}) {
        const ProOpt g = ProOptLes({QString::fromUtf8(a)});
        QVERIFY2(g.fehler.startsWith(QStringLiteral("Unbekannte Option: --mqtt-passwort…"))
                     && !g.fehler.contains(QStringLiteral("Geheim")),
                 qPrintable(g.fehler));
    }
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
    z("JSON command", w + "zustand/set", "{\"A0\":1}", A::Json, Kanal::A0, 0, 0, "");
    z("JSON command too long", w + "zustand/set", QByteArray(1025, ' '), A::Fehler, Kanal::A0, 0, 0,
      "ist zu lang (1025 Bytes, höchstens 1024)");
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
    MqtEin w1;
    w1.name = QStringLiteral("w1");
    const QJsonObject s = QJsonDocument::fromJson(MqtKonfig(w1, Kanal::A1, 6, QStringLiteral("Lüfter „Halle“"),
                                                            QStringLiteral("1.2")))
                              .object();
    QCOMPARE(MqtKonTop(w1, Kanal::A1, 6), QByteArray("homeassistant/switch/yrn-win_w1/A1_6/config"));
    QCOMPARE(s[QStringLiteral("name")].toString(), QStringLiteral("Lüfter „Halle“"));
    QCOMPARE(s[QStringLiteral("unique_id")].toString(), QStringLiteral("yrn-win_w1_A1_6"));
    QCOMPARE(s[QStringLiteral("state_topic")].toString(), QStringLiteral("yrn-win/w1/A1/6"));
    QCOMPARE(s[QStringLiteral("command_topic")].toString(), QStringLiteral("yrn-win/w1/A1/6/set"));
    QCOMPARE(s[QStringLiteral("availability_topic")].toString(), QStringLiteral("yrn-win/w1/status"));
    QCOMPARE(s[QStringLiteral("payload_not_available")].toString(), QStringLiteral("offline"));
    QCOMPARE(s[QStringLiteral("device")][QStringLiteral("identifiers")].toArray().first().toString(),
             QStringLiteral("yrn-win_w1"));
    QCOMPARE(s[QStringLiteral("device")][QStringLiteral("sw_version")].toString(), QStringLiteral("1.2"));

    const QJsonObject e = QJsonDocument::fromJson(MqtKonfig(w1, Kanal::E0, 0, QString(), QStringLiteral("1.2"))).object();
    QCOMPARE(MqtKonTop(w1, Kanal::E0, 0), QByteArray("homeassistant/binary_sensor/yrn-win_w1/E0_0/config"));
    // Other prefixes reach every topic of the config.
    MqtEin p = w1;
    p.praefix = QStringLiteral("werk/h2");
    p.discPraefix = QStringLiteral("ha");
    QCOMPARE(MqtKonTop(p, Kanal::A0, 1), QByteArray("ha/switch/yrn-win-werk_2f_h2_2f_w1/A0_1/config"));
    const QJsonObject c = QJsonDocument::fromJson(MqtKonfig(p, Kanal::A0, 1, QString(), QStringLiteral("1"))).object();
    QCOMPARE(c[QStringLiteral("command_topic")].toString(), QStringLiteral("werk/h2/w1/A0/1/set"));
    QCOMPARE(c[QStringLiteral("availability_topic")].toString(), QStringLiteral("werk/h2/w1/status"));

    // Device-based: one message, device, origin and availability once, 32
    // components each with its platform and the fields of its own config.
    std::array<std::array<QString, 8>, 4> n;
    n[3][6] = QStringLiteral("Lüfter");
    QCOMPARE(MqtGerTop(w1), QByteArray("homeassistant/device/yrn-win_w1/config"));
    const QJsonObject g = QJsonDocument::fromJson(MqtGerKonfig(w1, n, QStringLiteral("1.2"))).object();
    QCOMPARE(g[QStringLiteral("device")][QStringLiteral("identifiers")].toArray().first().toString(),
             QStringLiteral("yrn-win_w1"));
    QCOMPARE(g[QStringLiteral("origin")][QStringLiteral("name")].toString(), QStringLiteral("yrn-win"));
    QCOMPARE(g[QStringLiteral("availability_topic")].toString(), QStringLiteral("yrn-win/w1/status"));
    const QJsonObject k = g[QStringLiteral("components")].toObject();
    QCOMPARE(k.size(), 32);
    const QJsonObject a16 = k[QStringLiteral("A1_6")].toObject();
    QCOMPARE(a16[QStringLiteral("platform")].toString(), QStringLiteral("switch"));
    QCOMPARE(a16[QStringLiteral("name")].toString(), QStringLiteral("Lüfter"));
    QCOMPARE(a16[QStringLiteral("unique_id")].toString(), s[QStringLiteral("unique_id")].toString());
    QCOMPARE(a16[QStringLiteral("command_topic")].toString(), s[QStringLiteral("command_topic")].toString());
    QVERIFY(!a16.contains(QStringLiteral("device")));
    QCOMPARE(k[QStringLiteral("E0_0")][QStringLiteral("platform")].toString(), QStringLiteral("binary_sensor"));
    QVERIFY(!k[QStringLiteral("E0_0")].toObject().contains(QStringLiteral("command_topic")));
    QCOMPARE(e[QStringLiteral("name")].toString(), QStringLiteral("E0.0"));  // no channel name yet
    QVERIFY(!e.contains(QStringLiteral("command_topic")));
    QCOMPARE(e[QStringLiteral("payload_on")].toString(), QStringLiteral("ON"));
    QVERIFY(!e.contains(QStringLiteral("device_class")));

    // A class and an inversion per bit: Home Assistant's "on" is the bit at
    // 0 for an opener, the state topic itself is the bit as it is.
    MqtEin kl = w1;
    QString fehler;
    QVERIFY(MqtKlaLes(QStringLiteral("E0.2=door,A0.1=outlet"), kl, &fehler));
    QVERIFY(MqtInvLes(QStringLiteral("E0.2,A0.1"), kl, &fehler));
    const QJsonObject tuer = QJsonDocument::fromJson(MqtKonfig(kl, Kanal::E0, 2, QString(), QStringLiteral("1"))).object();
    QCOMPARE(tuer[QStringLiteral("device_class")].toString(), QStringLiteral("door"));
    QCOMPARE(tuer[QStringLiteral("payload_on")].toString(), QStringLiteral("OFF"));
    QCOMPARE(tuer[QStringLiteral("payload_off")].toString(), QStringLiteral("ON"));
    QCOMPARE(tuer[QStringLiteral("state_topic")].toString(), QStringLiteral("yrn-win/w1/E0/2"));
    const QJsonObject dose = QJsonDocument::fromJson(MqtKonfig(kl, Kanal::A0, 1, QString(), QStringLiteral("1"))).object();
    QCOMPARE(dose[QStringLiteral("device_class")].toString(), QStringLiteral("outlet"));
    QCOMPARE(dose[QStringLiteral("state_on")].toString(), QStringLiteral("OFF"));
    QCOMPARE(dose[QStringLiteral("payload_on")].toString(), QStringLiteral("OFF"));
    const QJsonObject sonst = QJsonDocument::fromJson(MqtKonfig(kl, Kanal::E0, 3, QString(), QStringLiteral("1"))).object();
    QCOMPARE(sonst[QStringLiteral("payload_on")].toString(), QStringLiteral("ON"));
    QVERIFY(!sonst.contains(QStringLiteral("device_class")));
    const QJsonObject gk = QJsonDocument::fromJson(MqtGerKonfig(kl, n, QStringLiteral("1"))).object();
    QCOMPARE(gk[QStringLiteral("components")][QStringLiteral("E0_2")][QStringLiteral("device_class")].toString(),
             QStringLiteral("door"));
}

void TstMqtt::kennung_data()
{
    QTest::addColumn<QString>("praefixA");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("praefixB");
    QTest::addColumn<QString>("b");
    const QString y = QStringLiteral("yrn-win");
    QTest::newRow("dot and underscore") << y << "werk.1" << y << "werk_1";
    // Once the same id: a name escaped by the old rule, and the name that
    // rule produced.
    QTest::newRow("x.y and x_y_b24ca9b7") << y << "x.y" << y << "x_y_b24ca9b7";
    QTest::newRow("escape and its look-alike") << y << "x.y" << y << "x_2e_y";
    QTest::newRow("underscore pair") << y << "a__b" << y << "a_b";
    QTest::newRow("umlaut") << y << "Prüf" << y << "Pr_f";
    QTest::newRow("case") << y << "Halle" << y << "halle";
    QTest::newRow("same name, other prefix") << y << "w1" << "werk" << "w1";
    QTest::newRow("prefix and name split elsewhere") << "a/b" << "c" << "a" << "b.c";
    QTest::newRow("name like an escaped prefix") << y << "werk_2f_w1" << "werk" << "w1";
}

void TstMqtt::kennung()
{
    // Distinct prefix/name pairs never share an id, and the ids stay in
    // Home Assistant's alphabet.
    QFETCH(QString, praefixA);
    QFETCH(QString, a);
    QFETCH(QString, praefixB);
    QFETCH(QString, b);
    MqtEin ea, eb;
    ea.praefix = praefixA;
    ea.name = a;
    eb.praefix = praefixB;
    eb.name = b;
    const QString ia = MqtKenId(ea), ib = MqtKenId(eb);
    QVERIFY2(ia != ib, qPrintable(ia));
    QVERIFY(MqtKonTop(ea, Kanal::A0, 0) != MqtKonTop(eb, Kanal::A0, 0));
    for (const QString& id : {ia, ib})
        for (const QChar c : id)
            QVERIFY2((c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-', qPrintable(id));
    QCOMPARE(MqtKenId(ea), ia);  // stable from run to run
}

void TstMqtt::json_data()
{
    QTest::addColumn<QByteArray>("nutz");
    QTest::addColumn<int>("a0");  // from 0x0F, 0xF0; -1: refused
    QTest::addColumn<int>("a1");
    QTest::addColumn<QString>("fehler");
    QTest::newRow("both bytes") << QByteArray(R"({"A0": 255, "A1": 0})") << 255 << 0 << "";
    QTest::newRow("bits, every form") << QByteArray(R"({"A0.7": "ON", "A0.0": false, "A1.4": "toggle", "A1.0": true})")
                                      << 0x8E << 0xE1 << "";
    QTest::newRow("byte before bit, whatever the order") << QByteArray(R"({"A0.3": "ON", "A0": 0})") << 8 << 0xF0 << "";
    QTest::newRow("not an object") << QByteArray("[1]") << -1 << -1 << "kein JSON-Objekt";
    QTest::newRow("broken") << QByteArray(R"({"A0": )") << -1 << -1 << "kein JSON-Objekt";
    QTest::newRow("empty") << QByteArray("{}") << -1 << -1 << "nennt keinen Ausgang";
    QTest::newRow("input") << QByteArray(R"({"E0": 1})") << -1 << -1 << "„E0“, das kein Ausgang ist";
    QTest::newRow("bit 8") << QByteArray(R"({"A0.8": "ON"})") << -1 << -1 << "kein Ausgang";
    QTest::newRow("byte 256") << QByteArray(R"({"A1": 256})") << -1 << -1 << "keinen Wert von 0 bis 255";
    QTest::newRow("byte fraction") << QByteArray(R"({"A1": 1.5})") << -1 << -1 << "keinen Wert";
    QTest::newRow("byte as text") << QByteArray(R"({"A1": "7"})") << -1 << -1 << "keinen Wert";
    QTest::newRow("bit as number") << QByteArray(R"({"A1.1": 1})") << -1 << -1 << "keinen Befehl";
    QTest::newRow("one bad entry spoils all") << QByteArray(R"({"A0": 1, "A1": -1})") << -1 << -1 << "A1";
}

void TstMqtt::json()
{
    QFETCH(QByteArray, nutz);
    QFETCH(int, a0);
    QFETCH(int, a1);
    QFETCH(QString, fehler);
    uint8_t w0 = 0x0F, w1 = 0xF0;
    QString f;
    const bool ok = MqtJsoAnw(nutz, w0, w1, &f);
    QVERIFY2(ok == (a0 >= 0) && f.contains(fehler), qPrintable(f));
    QCOMPARE(int(w0), a0 >= 0 ? a0 : 0x0F);  // untouched when refused
    QCOMPARE(int(w1), a1 >= 0 ? a1 : 0xF0);
}

void TstMqtt::kanalNamen()
{
    // A file as the window saves it (a name of 41 characters, 40 read
    // back); another file is refused with the reason.
    KanNamen n;
    n[0][0] = QStringLiteral("Endschalter oben");
    n[3][7] = QString(41, u'x');
    const KanBelErg e = KanBelBau(n);
    QVERIFY(e.feh == KanBelFeh::Kein);
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("HALLE.INI"));
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(*DatByt(e.KanBelGes));
    f.close();
    MqtEin ein;
    ein.ziel.host = QStringLiteral("h");
    ein.name = QStringLiteral("x");
    ein.kanDat = pfad;
    QString fehler, hinweis;
    const std::optional<MqtLauf> l = MqtLauLes(ein, &fehler, &hinweis);
    QVERIFY2(l && l->namen, qPrintable(fehler));
    QCOMPARE((*l->namen)[0][0].trimmed(), QStringLiteral("Endschalter oben"));
    QCOMPARE((*l->namen)[3][7], QString(40, u'x'));
    QCOMPARE((*l->namen)[2][3].trimmed(), QString());

    const QString andere = dir.filePath(QStringLiteral("BETRIEB.INI"));
    QFile g(andere);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(*DatByt(ProEinTexBau(QStringLiteral("0378"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                                 QStringLiteral("1"))));
    g.close();
    ein.kanDat = andere;
    QVERIFY(!MqtLauLes(ein, &fehler, &hinweis));
    QVERIFY2(fehler.contains(QStringLiteral("ist keine Kanalbelegungsdatei")), qPrintable(fehler));
    ein.kanDat = dir.filePath(QStringLiteral("FEHLT.INI"));
    QVERIFY(!MqtLauLes(ein, &fehler, &hinweis));
    QVERIFY2(fehler.startsWith(QStringLiteral("--kanaele:")), qPrintable(fehler));
}

void TstMqtt::hinweiseBeide()
{
    // A password file others may read, over mqtt://: both notes, neither
    // hiding the other.
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("zugang"));
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("modul\ngeheim\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    MqtEin ein;
    ein.ziel.host = QStringLiteral("h");
    ein.name = QStringLiteral("x");
    ein.zugDat = pfad;
    QString fehler, hinweis;
    QVERIFY(MqtLauLes(ein, &fehler, &hinweis));
    QVERIFY2(hinweis.contains(QStringLiteral("chmod 600")) && hinweis.contains(QStringLiteral("ohne Verschlüsselung")),
             qPrintable(hinweis));
}

void TstMqtt::kennungVonMosquittoAbgewiesen()
{
    // An id libmosquitto refuses (mosquitto_new() gives NULL): said, and
    // nothing crashes.
    MqtZie z;
    z.host = QStringLiteral("127.0.0.1");
    MqtVer v(z, QStringLiteral("yrn-win-a") + QChar(0xFFFF));
    MqtZug zug;
    zug.benutzer = QStringLiteral("u");
    zug.passwort = "p";
    QString fehler;
    QVERIFY(!v.einrichten(zug, nullptr, "t/status", "offline", &fehler));
    QVERIFY2(fehler.contains(QStringLiteral("nimmt die Kennung")), qPrintable(fehler));
    QVERIFY(zug.passwort.count('\0') == zug.passwort.size());  // wiped all the same
    v.starten();
    QVERIFY(!v.senden("t", "x", 0, false) && !v.abonnieren("t", 0) && !v.verbunden());
    v.beenden();
}

QTEST_GUILESS_MAIN(TstMqtt)
#include "tst_mqtt.moc"
