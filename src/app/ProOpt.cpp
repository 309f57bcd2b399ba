// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProOpt.h"

#include <algorithm>
#include <utility>

#include "bus/direkt/PorErk.h"
#include "modell/KomWac.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// Qt's standard options of QGuiApplication, QApplication and the X11
// platform: accepted here so the parser does not call them unknown, then
// handed to the application object.
struct QtOpt {
    const char* name;
    bool wert;         // takes a value
    bool codePfad;     // makes Qt load code the caller chooses (from a path, or a theme that starts GTK)
};
constexpr QtOpt QtOptTab[] = {
    {"platform", true, false},      {"platformpluginpath", true, true}, {"platformtheme", true, true},
    {"plugin", true, false},        {"qwindowgeometry", true, false},   {"qwindowicon", true, false},
    {"qwindowtitle", true, false},  {"session", true, false},           {"display", true, false},
    {"geometry", true, false},      {"style", true, false},             {"stylesheet", true, false},
    {"reverse", false, false},      {"widgetcount", false, false},      {"nograb", false, false},
    {"dograb", false, false},       {"sync", false, false},
};

// Options whose value may be left out ("--simulate" or "--simulate=loopback").
// QCommandLineParser knows no optional values, so the bare form is read as
// an empty value; a following argument is never taken as its value.
const QStringList WahlWert = {QStringLiteral("simulate"), QStringLiteral("modbus")};

// The example given when an option lacks its value.
QString Beispiel(const QString& name)
{
    if (name == QLatin1String("io-base"))
        return QStringLiteral("--io-base verlangt eine Adresse (Beispiel: --io-base=0xE010).");
    if (name == QLatin1String("mqtt"))
        return QStringLiteral("--mqtt verlangt die Adresse des Brokers (Beispiel: --mqtt=mqtt://broker.local:1883).");
    if (name == QLatin1String("mqtt-passwort"))
        return QStringLiteral("--mqtt-passwort verlangt eine Datei mit dem Benutzer in der ersten und dem Passwort "
                              "in der zweiten Zeile (Beispiel: --mqtt-passwort=/etc/yrn-win/mqtt-zugang), nie das "
                              "Passwort selbst.");
    if (name == QLatin1String("settings"))
        return QStringLiteral("--settings verlangt eine Programmeinstellungsdatei (Beispiel: "
                              "--settings=/etc/yrn-win/betrieb.ini).");
    if (name == QLatin1String("programm"))
        return QStringLiteral("--programm verlangt eine Ablaufprogrammdatei (Beispiel: "
                              "--programm=/usr/share/yrn-win/beispiele/AMPEL.ABL).");
    return QStringLiteral("-%1 verlangt einen Wert.").arg(name);
}

// The argument as the user typed it, for an option name the parser reports.
QString Getippt(const QStringList& args, const QString& name)
{
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            break;
        QString n = a;
        while (n.startsWith(QLatin1Char('-')))
            n.remove(0, 1);
        if (n.section(QLatin1Char('='), 0, 0) == name)
            return a;
    }
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

}  // namespace

ProOpt ProOptLes(const QStringList& args, bool sicher)
{
    ProOpt o;
    QCommandLineParser p;
    // Qt's own options are single-dash words (-platform, -style); ours are
    // written with two dashes, and either form names the same option.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption simulate(QStringLiteral("simulate"), QString(), QStringLiteral("MODUS"));
    const QCommandLineOption simDelay(QStringLiteral("simulate-delay"), QString(), QStringLiteral("US"));
    const QCommandLineOption ioBase(QStringLiteral("io-base"), QString(), QStringLiteral("ADRESSE"));
    const QCommandLineOption modbus(QStringLiteral("modbus"), QString(), QStringLiteral("ADRESSE:PORT"));
    const QCommandLineOption modEin(QStringLiteral("modbus-unit"), QString(), QStringLiteral("N"));
    const QCommandLineOption modTls(QStringLiteral("modbus-tls"), QString(), QStringLiteral("VERZEICHNIS"));
    const QCommandLineOption kopflos(QStringLiteral("headless"));
    const QCommandLineOption keinEch(QStringLiteral("kein-echtzeit"));
    const QCommandLineOption einDat(QStringLiteral("settings"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption proDat(QStringLiteral("programm"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption mqtt(QStringLiteral("mqtt"), QString(), QStringLiteral("URL"));
    const QCommandLineOption mqttName(QStringLiteral("mqtt-name"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption mqttCa(QStringLiteral("mqtt-ca"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption mqttZug(QStringLiteral("mqtt-passwort"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption mqttDis(QStringLiteral("mqtt-discovery"), QString(), QStringLiteral("JA|NEIN|GERAET"));
    const QCommandLineOption sicZus(QStringLiteral("sicherer-zustand"), QString(), QStringLiteral("ZUSTAND"));
    const QCommandLineOption waechter(QStringLiteral("waechter"), QString(), QStringLiteral("MS"));
    const QCommandLineOption nurSic(QStringLiteral("nur-sicherer-zustand"));
    // MQTT, second block: topic prefixes, client certificate, channel names.
    const QCommandLineOption mqttPra(QStringLiteral("mqtt-praefix"), QString(), QStringLiteral("PRAEFIX"));
    const QCommandLineOption mqttDisPra(QStringLiteral("mqtt-discovery-praefix"), QString(), QStringLiteral("PRAEFIX"));
    const QCommandLineOption mqttZer(QStringLiteral("mqtt-zertifikat"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption mqttSch(QStringLiteral("mqtt-schluessel"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption kanDat(QStringLiteral("kanaele"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption mqttKla(QStringLiteral("mqtt-klasse"), QString(), QStringLiteral("BIT=KLASSE,…"));
    const QCommandLineOption mqttInv(QStringLiteral("mqtt-invertiert"), QString(), QStringLiteral("BIT,…"));
    const QCommandLineOption hilfe(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    const QCommandLineOption version(QStringLiteral("version"));
    p.addOptions({simulate, simDelay, ioBase, modbus, modEin, modTls, kopflos, einDat, proDat, mqtt, mqttName, mqttCa, mqttZug,
                  mqttDis, keinEch, sicZus, waechter, nurSic, hilfe, version});
    p.addOptions({mqttPra, mqttDisPra, mqttZer, mqttSch, kanDat, mqttKla, mqttInv});
    QStringList eigene;  // our option names, longest first
    for (const QCommandLineOption* q : {&simulate, &simDelay, &ioBase, &modbus, &modEin, &modTls, &kopflos, &einDat, &proDat,
                                        &mqtt, &mqttName, &mqttCa, &mqttZug, &mqttDis, &keinEch, &sicZus, &waechter,
                                        &nurSic, &hilfe, &version, &mqttPra, &mqttDisPra, &mqttZer, &mqttSch, &kanDat,
                                        &mqttKla, &mqttInv})
        eigene << q->names();
    std::sort(eigene.begin(), eigene.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QtOpt& q : QtOptTab)
        p.addOption(q.wert ? QCommandLineOption(QLatin1String(q.name), QString(), QStringLiteral("WERT"))
                           : QCommandLineOption(QLatin1String(q.name)));

    QStringList roh{QStringLiteral("yrn-win")};
    bool ende = false;
    for (const QString& a : args) {
        ende = ende || a == QLatin1String("--");
        const QString n = a.startsWith(QLatin1String("--")) ? a.mid(2) : a.mid(1);
        roh << (!ende && a.startsWith(QLatin1Char('-')) && WahlWert.contains(n) ? QStringLiteral("--") + n + u'='
                                                                                  : a);
    }

    if (!p.parse(roh)) {
        if (!p.unknownOptionNames().isEmpty()) {
            // Without its value: a mistyped --mqtt-passwort=… may carry a
            // password, and so may what is glued to a known option's name
            // (--mqtt-passwortGEHEIM): only the known part is repeated.
            const QString name = p.unknownOptionNames().first();
            for (const QString& n : eigene) {
                if (n.size() > 1 && name.startsWith(n)) {
                    o.fehler = QStringLiteral("Unbekannte Option: --%1… (ein Wert gehört nach einem "
                                              "Gleichheitszeichen: --%1=…)")
                                   .arg(n);
                    return o;
                }
            }
            o.fehler = QStringLiteral("Unbekannte Option: %1").arg(Getippt(args, name).section(u'=', 0, 0));
            return o;
        }
        // The other faults name the option in quotes: a value missing after
        // it, or a value given to an option that takes none.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("'-*([^'=]+)'")).match(p.errorText());
        const QString name = m.hasMatch() ? m.captured(1) : QString();
        if (p.errorText().startsWith(QLatin1String("Missing value")))
            o.fehler = Beispiel(name);
        else if (p.errorText().startsWith(QLatin1String("Unexpected value")))
            o.fehler = QStringLiteral("%1 nimmt keinen Wert an.").arg(Getippt(args, name).section(u'=', 0, 0));
        else
            o.fehler = QStringLiteral("Ungültige Angabe: %1").arg(p.errorText());
        return o;
    }
    if (!p.positionalArguments().isEmpty()) {
        o.fehler = QStringLiteral("„%1“: yrn-win nimmt keine Datei und kein weiteres Argument an; "
                                  "Einstellungsdateien lädt der Dateimanager (Menü „Einstellungen“), "
                                  "Programmeinstellungen für den Start nennt --settings=DATEI.")
                       .arg(p.positionalArguments().first());
        return o;
    }

    if (p.isSet(simulate)) {
        const QString modus = p.values(simulate).constLast();
        if (!modus.isEmpty() && modus != QLatin1String("loopback")) {
            o.fehler = QStringLiteral("--simulate: unbekannter Modus „%1“ (erlaubt: --simulate oder "
                                      "--simulate=loopback).")
                           .arg(modus);
            return o;
        }
        o.por.simulieren = true;
        o.por.rueckkopplung = modus == QLatin1String("loopback");
    }
    if (p.isSet(simDelay)) {
        o.por.simZugDau = SimWarLes(p.value(simDelay), &o.fehler);
        if (!o.fehler.isEmpty())
            return o;
    }
    if (p.isSet(ioBase)) {
        QString fehler;
        if (const std::optional<uint16_t> b = BasLes(p.value(ioBase), &fehler)) {
            o.por.ioBasis = b;
        } else {
            o.fehler = fehler;
            return o;
        }
    }
    o.kopflos = p.isSet(kopflos);
    o.keinEchtzeit = p.isSet(keinEch);
    if (p.isSet(modbus)) {
        QString fehler;
        o.modbus = ModAdrLes(p.values(modbus).constLast(), &fehler);
        if (!o.modbus) {
            o.fehler = fehler;
            return o;
        }
    } else if (o.kopflos && !p.isSet(mqtt)) {
        // Headless, the Modbus server is the default remote; beside MQTT it
        // runs only when asked for, so that many instances can share a host.
        o.modbus = ModZie();
    }
    if (p.isSet(mqtt)) {
        MqtEin m;
        QString fehler;
        const std::optional<MqtZie> z = MqtAdrLes(p.value(mqtt), &fehler);
        if (!z) {
            o.fehler = fehler;
            return o;
        }
        m.ziel = *z;
        m.name = p.isSet(mqttName) ? p.value(mqttName) : MqtNamStd();
        if (!MqtNamOk(m.name, &fehler)) {
            o.fehler = fehler;
            return o;
        }
        if (p.isSet(mqttCa)) {
            m.ca = p.value(mqttCa);
            if (m.ca.isEmpty()) {
                o.fehler = QStringLiteral("--mqtt-ca verlangt eine Datei mit der Zertifizierungsstelle (Beispiel: "
                                          "--mqtt-ca=/etc/yrn-win/ca.crt).");
                return o;
            }
            if (!m.ziel.tls) {
                o.fehler = QStringLiteral("--mqtt-ca gilt nur für eine verschlüsselte Verbindung (mqtts://…).");
                return o;
            }
        }
        if (p.isSet(mqttZug)) {
            m.zugDat = p.value(mqttZug);
            if (m.zugDat.isEmpty()) {
                o.fehler = Beispiel(QStringLiteral("mqtt-passwort"));
                return o;
            }
        }
        if (p.isSet(mqttDis)) {
            const QString d = p.value(mqttDis).toLower();
            if (d != QLatin1String("ja") && d != QLatin1String("nein") && d != QLatin1String("geraet")) {
                o.fehler = QStringLiteral("--mqtt-discovery: „%1“ ist weder ja noch nein noch geraet.")
                               .arg(p.value(mqttDis));
                return o;
            }
            m.discovery = d != QLatin1String("nein");
            m.geraet = d == QLatin1String("geraet");
        }
        // Second block: prefixes, client certificate, channel names.
        if (p.isSet(mqttPra)) {
            m.praefix = p.value(mqttPra);
            if (!MqtPraOk(m.praefix, QStringLiteral("mqtt-praefix"), &fehler)) {
                o.fehler = fehler;
                return o;
            }
        }
        if (p.isSet(mqttDisPra)) {
            m.discPraefix = p.value(mqttDisPra);
            if (!MqtPraOk(m.discPraefix, QStringLiteral("mqtt-discovery-praefix"), &fehler)) {
                o.fehler = fehler;
                return o;
            }
        }
        for (const auto& [opt, ziel] : {std::pair{&mqttZer, &m.zertifikat}, std::pair{&mqttSch, &m.schluessel},
                                        std::pair{&kanDat, &m.kanDat}}) {
            if (!p.isSet(*opt))
                continue;
            *ziel = p.value(*opt);
            if (ziel->isEmpty()) {
                o.fehler = QStringLiteral("--%1 verlangt eine Datei.").arg(opt->names().constFirst());
                return o;
            }
        }
        if ((p.isSet(mqttKla) && !MqtKlaLes(p.values(mqttKla).join(u','), m, &fehler))
            || (p.isSet(mqttInv) && !MqtInvLes(p.values(mqttInv).join(u','), m, &fehler))) {
            o.fehler = fehler;
            return o;
        }
        if ((!m.zertifikat.isEmpty() || !m.schluessel.isEmpty()) && !m.ziel.tls) {
            o.fehler = QStringLiteral("--mqtt-zertifikat und --mqtt-schluessel gelten nur für eine verschlüsselte "
                                      "Verbindung (mqtts://…).");
            return o;
        }
        if (m.zertifikat.isEmpty() != m.schluessel.isEmpty()) {
            o.fehler = m.zertifikat.isEmpty()
                           ? QStringLiteral("--mqtt-schluessel gilt nur zusammen mit --mqtt-zertifikat=DATEI.")
                           : QStringLiteral("--mqtt-zertifikat verlangt auch den Schlüssel: --mqtt-schluessel=DATEI.");
            return o;
        }
        o.mqtt = m;
    } else {
        for (const QCommandLineOption* n :
             {&mqttName, &mqttCa, &mqttZug, &mqttDis, &mqttPra, &mqttDisPra, &mqttZer, &mqttSch, &kanDat, &mqttKla,
              &mqttInv}) {
            if (p.isSet(*n)) {
                o.fehler = QStringLiteral("--%1 gilt nur zusammen mit --mqtt=URL.").arg(n->names().constFirst());
                return o;
            }
        }
    }
    if (p.isSet(modEin)) {
        bool ok = false;
        const QString w = p.values(modEin).constLast().trimmed();
        const uint n = w.toUInt(&ok, 10);
        const bool ziffern = !w.isEmpty() && w.size() <= 3
                             && std::all_of(w.begin(), w.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !ziffern || n > 255) {
            o.fehler = QStringLiteral("--modbus-unit: „%1“ ist keine Geräteadresse zwischen 0 und 255 "
                                      "(Beispiel: --modbus-unit=1).")
                           .arg(p.values(modEin).constLast());
            return o;
        }
        if (!o.modbus) {
            o.fehler = QStringLiteral("--modbus-unit gilt nur mit --modbus oder --headless.");
            return o;
        }
        o.modbusEinheit = uint8_t(n);
    }
    if (p.isSet(sicZus)) {
        QString fehler;
        const std::optional<SicZus> s = SicZusLes(p.values(sicZus).constLast(), &fehler);
        if (!s) {
            o.fehler = fehler;
            return o;
        }
        o.sicher = *s;
    }
    o.nurSicher = p.isSet(nurSic);
    if (p.isSet(waechter)) {
        bool ok = false;
        const QString w = p.values(waechter).constLast().trimmed();
        const int ms = w.toInt(&ok, 10);
        if (!ok || (ms != 0 && (ms < KomWacMinMs || ms > KomWacMaxMs))) {
            o.fehler = QStringLiteral("--waechter: „%1“ ist keine Zeit zwischen %2 und %3 Millisekunden (0: aus; "
                                      "Beispiel: --waechter=2000).")
                           .arg(p.values(waechter).constLast())
                           .arg(KomWacMinMs)
                           .arg(KomWacMaxMs);
            return o;
        }
        // The stop step takes the service's options as they are and needs none of the others.
        if (ms != 0 && !o.modbus && !o.nurSicher && !o.mqtt) {
            o.fehler = QStringLiteral("--waechter gilt nur mit --modbus oder --mqtt.");
            return o;
        }
        if (ms != 0 && o.sicher.leer()) {
            o.fehler = QStringLiteral("--waechter braucht einen sicheren Zustand, den er ausgibt (Beispiel: "
                                      "--waechter=2000 --sicherer-zustand=A0=00,A1=00).");
            return o;
        }
        o.waechter = ms;
    }
    if (p.isSet(modTls)) {
        o.modbusTls = p.values(modTls).constLast();
        if (o.modbusTls.isEmpty()) {
            o.fehler = QStringLiteral("--modbus-tls verlangt ein Verzeichnis mit zertifikat.pem, schluessel.pem und "
                                      "ca.pem (Beispiel: --modbus-tls=/etc/yrn-win/tls).");
            return o;
        }
        if (!o.modbus) {
            o.fehler = QStringLiteral("--modbus-tls gilt nur mit --modbus oder --headless.");
            return o;
        }
        // Modbus/TCP Security has a port of its own; one named stays.
        const QString w = p.isSet(modbus) ? p.values(modbus).constLast() : QString();
        if (!QRegularExpression(QStringLiteral(":[0-9]+$")).match(w).hasMatch())
            o.modbus->port = 802;
    }
    if (p.isSet(einDat)) {
        o.einDat = p.value(einDat);
        if (o.einDat.isEmpty()) {
            o.fehler = Beispiel(QStringLiteral("settings"));
            return o;
        }
    }
    if (p.isSet(proDat)) {
        o.proDat = p.value(proDat);
        if (o.proDat.isEmpty()) {
            o.fehler = Beispiel(QStringLiteral("programm"));
            return o;
        }
    }
    o.hilfe = p.isSet(hilfe);
    o.version = p.isSet(version);

    for (const QtOpt& q : QtOptTab) {
        const QString name = QLatin1String(q.name);
        if (!p.isSet(name))
            continue;
        if (sicher && q.codePfad) {
            o.fehler = QStringLiteral("-%1: mit erhöhten Rechten gestartet lädt das Programm keine "
                                      "Erweiterungen aus einem angegebenen Pfad und kein Plattformthema.")
                           .arg(name);
            return o;
        }
        if (!q.wert) {
            o.qtArgs << QStringLiteral("-") + name;
            continue;
        }
        for (const QString& w : p.values(name))
            o.qtArgs << QStringLiteral("-") + name << w;
    }
    return o;
}

QString Aufrufhilfe()
{
    return QStringLiteral(
        "Aufruf: yrn-win [OPTION]...\n"
        "Steuerung eines Ein- und Ausgabemoduls an der parallelen Schnittstelle.\n"
        "\n"
        "  --simulate            mit dem simulierten Modul arbeiten\n"
        "  --simulate=loopback   simuliertes Modul mit Rückkopplung (A0→E0, A1→E1),\n"
        "                        wie ein Prüfstecker\n"
        "  --simulate-delay=US   jeder Portzugriff des simulierten Moduls dauert US\n"
        "                        Mikrosekunden (1 wie eine ISA- oder LPC-Schnittstelle)\n"
        "  --io-base=ADRESSE     Basisadresse der parallelen Schnittstelle, hexadezimal\n"
        "                        (Standard 0x378; z. B. 0xE010 für eine PCIe-Karte)\n"
        "  --modbus[=ADRESSE:PORT]\n"
        "                        Modbus-TCP-Server starten (ohne Wert 127.0.0.1:1502);\n"
        "                        IPv6 in eckigen Klammern, z. B. --modbus=[::1]:1502;\n"
        "                        Port 0: ein freier Port, den das Programm meldet\n"
        "  --modbus-unit=N       nur Anfragen an die Geräteadresse (Unit-ID) N\n"
        "                        beantworten, 0–255 (ohne die Option: jede)\n"
        "  --modbus-tls=VERZEICHNIS\n"
        "                        Modbus/TCP Security statt Modbus TCP: TLS 1.2 oder\n"
        "                        neuer, Port 802, nur Clients mit einem Zertifikat der\n"
        "                        Zertifizierungsstelle und einer Rolle (Leser: nur\n"
        "                        lesen, Bediener: auch schalten); im Verzeichnis\n"
        "                        zertifikat.pem, schluessel.pem (nur für den Besitzer\n"
        "                        lesbar) und ca.pem\n"
        "  --headless            ohne Fenster laufen: nur Kanäle, Zyklen und der\n"
        "                        Modbus-Server (Standard 127.0.0.1:1502; mit --mqtt nur,\n"
        "                        wenn --modbus angegeben ist); Hinweise auf die\n"
        "                        Standardfehlerausgabe, Ende mit SIGTERM, SIGHUP\n"
        "                        oder Strg+C. Ohne --simulate nie mit dem simulierten\n"
        "                        Modul: ist die Schnittstelle nicht nutzbar, endet es\n"
        "                        mit Grund und Abhilfe und dem Status 1\n"
        "  --settings=DATEI      Programmeinstellungsdatei (*.ini des Programms) beim\n"
        "                        Start anwenden: Automatikbetrieb und Zeitintervalle;\n"
        "                        eine Seite mit Automatikbetrieb 1 läuft sofort an\n"
        "  --programm=DATEI      Ablaufprogramm (*.ABL) beim Start laden und starten,\n"
        "                        mit und ohne Fenster; eine fehlerhafte Datei verhindert\n"
        "                        den Start (Beispiele in /usr/share/yrn-win/beispiele)\n"
        "  --mqtt=URL            mit einem MQTT-Broker verbinden: mqtt://RECHNER[:PORT]\n"
        "                        (Standard 1883) oder verschlüsselt mqtts://RECHNER[:PORT]\n"
        "                        (Standard 8883, geprüft mit den Zertifikaten des Systems)\n"
        "  --mqtt-name=NAME      Name des Moduls, die Themen stehen unter yrn-win/NAME/\n"
        "                        (Standard: der Rechnername)\n"
        "  --mqtt-ca=DATEI       Zertifizierungsstelle (PEM) für mqtts:// statt der des\n"
        "                        Systems\n"
        "  --mqtt-passwort=DATEI Anmeldung am Broker: erste Zeile Benutzer, zweite Zeile\n"
        "                        Passwort; ohne diese Option aus den Umgebungsvariablen\n"
        "                        YRN_MQTT_BENUTZER und YRN_MQTT_PASSWORT\n"
        "  --mqtt-discovery=nein keine Konfiguration für Home Assistant veröffentlichen\n"
        "                        (Standard ja: eine je Kanalbit); =geraet: eine für das\n"
        "                        ganze Modul (Home Assistant ab 2024.11)\n"
        "  --mqtt-praefix=PRAEFIX  Themen unter PRAEFIX/NAME/ statt yrn-win/NAME/, eine\n"
        "                        oder mehrere Ebenen (z. B. werk/halle-2)\n"
        "  --mqtt-discovery-praefix=PRAEFIX\n"
        "                        Präfix der Discovery-Themen (Standard homeassistant)\n"
        "  --mqtt-zertifikat=DATEI  Client-Zertifikat (PEM) für mqtts://, wenn der Broker\n"
        "                        eines verlangt; mit --mqtt-schluessel=DATEI, dem\n"
        "                        unverschlüsselten Schlüssel, den nicht jeder lesen darf\n"
        "  --mqtt-klasse=BIT=KLASSE,…\n"
        "                        Geräteklasse für Home Assistant je Bit, z. B.\n"
        "                        E0.3=door,A1.0=outlet\n"
        "  --mqtt-invertiert=BIT,…\n"
        "                        Home Assistant zeigt diese Bits umgekehrt (an = 0),\n"
        "                        z. B. E0.2 für einen Öffner; die Themen bleiben\n"
        "  --kanaele=DATEI       Kanalnamen aus einer Kanalbelegungsdatei (*.ini, wie das\n"
        "                        Fenster sie speichert) für Discovery und …/zustand\n"
        "  --sicherer-zustand=ZUSTAND\n"
        "                        sicherer Zustand der Ausgänge, z. B. A0=00,A1=00 oder\n"
        "                        ein Bitmuster, Bit 7 zuerst, - behält ein ganzes\n"
        "                        Halbbyte (A1=----0000); ausgegeben beim Start, beim\n"
        "                        geordneten Ende und vom Kommunikationswächter\n"
        "                        (Standard: keiner, die Ausgänge bleiben, wie sie sind)\n"
        "  --waechter=MS         Kommunikationswächter für Modbus: schweigt der Master\n"
        "                        MS Millisekunden (100–60000), wird der sichere Zustand\n"
        "                        ausgegeben; scharf ab dem ersten Schreiben (0: aus,\n"
        "                        der Standard); mit --mqtt ebenso, wenn der Broker MS\n"
        "                        Millisekunden lang nicht erreichbar ist\n"
        "  --nur-sicherer-zustand\n"
        "                        nur die Schnittstelle belegen, den sicheren Zustand\n"
        "                        ausgeben und enden (der Stoppschritt des Dienstes)\n"
        "  --kein-echtzeit       die Zyklen nicht mit Echtzeitpriorität laufen lassen\n"
        "  --help                diese Hilfe anzeigen\n"
        "  --version             Version anzeigen\n"
        "  --                    Ende der Optionen\n"
        "\n"
        "Werte stehen nach einem Gleichheitszeichen oder als nächstes Argument\n"
        "(--io-base=0xE010 oder --io-base 0xE010); bei --simulate und --modbus, deren\n"
        "Wert entfallen kann, nur nach dem Gleichheitszeichen. Die Standardoptionen\n"
        "von Qt gelten ebenfalls, z. B. -platform NAME, -style NAME, -display ANZEIGE,\n"
        "-reverse.\n"
        "\n"
        "Modbus TCP kennt keine Anmeldung und keine Verschlüsselung: wer den Port\n"
        "erreicht, liest alle Eingänge und schaltet alle Ausgänge. Eine andere Adresse\n"
        "als 127.0.0.1 (etwa 0.0.0.0 für alle Netze) nur in einem vertrauenswürdigen\n"
        "Netz und hinter einer Firewall angeben.\n"
        "Jede Geräteadresse (Unit-ID) wird beantwortet und zurückgegeben, auch 0 und\n"
        "255, außer --modbus-unit=N beschränkt den Server auf N.\n"
        "Solange die Verdrahtungsprüfung läuft, beantwortet der Server jedes Schreiben\n"
        "mit der Ausnahme 06 (Gerät beschäftigt) und ändert nichts.\n"
        "Registerbelegung (Adressen ab 0):\n"
        "  Coils 0–15                A0.0–A0.7, A1.0–A1.7 (lesen und schreiben)\n"
        "  Discrete Inputs 0–15      E0.0–E0.7, E1.0–E1.7\n"
        "  Holding Register 0–1      A0, A1 als Byte 0–255 (lesen und schreiben)\n"
        "  Input Register 0–1        E0, E1 als Byte\n"
        "  Input Register 2–3        erreichte Zyklen pro Sekunde der Eingangs- und\n"
        "                            der Ausgangsseite (0, wenn sie nicht läuft)\n"
        "  Holding Register 3        Zeit des Kommunikationswächters in ms (0 aus,\n"
        "                            100–60000; nur mit --sicherer-zustand)\n"
        "  Holding Register 4        0: jede Anfrage des Masters hält ihn am Leben,\n"
        "                            1: nur sein Schreiben\n"
        "  Input Register 6          Wächter: 0 aus, 1 wartet auf das erste Schreiben,\n"
        "                            2 überwacht, 3 abgelaufen\n"
        "Eine Anfrage, die abgelehnt wird, ändert nichts, auch nicht die Teile, die\n"
        "für sich gültig wären.\n"
        "\n"
        "Was die Anlage sieht, wenn das Programm endet: beim geordneten Ende\n"
        "(SIGTERM, SIGHUP, systemctl stop, Schließen des Fensters) gibt es den\n"
        "sicheren Zustand aus. Als Dienst gibt ihn nach jedem Ende auch der\n"
        "Stoppschritt der Unit aus (ExecStopPost=, --nur-sicherer-zustand), nach\n"
        "SIGKILL, Absturz oder dem Abbruch durch den Watchdog binnen einer Sekunde;\n"
        "dazu gehören --sicherer-zustand und --io-base in YRN_WIN_OPTIONEN. Wird das\n"
        "Programm mit Fenster oder ohne Dienst hart beendet (SIGKILL, Absturz),\n"
        "behält das Modul die zuletzt geschriebenen Ausgänge, bis es wieder\n"
        "angesteuert wird. Ohne --sicherer-zustand bleiben die Ausgänge in jedem\n"
        "Fall, wie sie sind.\n"
        "Beispiel: A0 = 0x5A und A1 = 0xC3 setzen, dann E0 und E1 lesen:\n"
        "  mbpoll -m tcp -p 1502 -0 -t 4 -r 0 127.0.0.1 0x5A 0xC3\n"
        "  mbpoll -m tcp -p 1502 -0 -t 3 -r 0 -c 2 -1 127.0.0.1\n"
        "\n"
        "Die Zyklen laufen in einem eigenen Thread, wo es erlaubt ist mit\n"
        "Echtzeitpriorität (SCHED_FIFO, Priorität 10; erlaubt mit RLIMIT_RTPRIO ab 10\n"
        "oder CAP_SYS_NICE, auf dem Desktop über rtkit), sonst mit normaler Priorität;\n"
        "welche sie bekommen haben, sagt die Startmeldung.\n"
        "\n"
        "Ein Passwort nimmt das Programm nie auf der Befehlszeile an: die Argumente\n"
        "jedes Prozesses kann jeder Benutzer des Rechners lesen (ps, /proc), und sie\n"
        "landen in der Shell-Historie. Die Datei von --mqtt-passwort sollte nur dem\n"
        "Benutzer des Programms lesbar sein (chmod 600); als Dienst reicht systemd sie\n"
        "mit LoadCredential= weiter (Beispiel in der Dokumentation).\n"
        "\n"
        "MQTT: Befehle mit Retain-Flag führt das Programm nie aus (sie können alt\n"
        "sein); es meldet sie einmal auf …/fehler. Löschen beim Broker:\n"
        "  mosquitto_pub -r -n -t yrn-win/NAME/A0/3/set\n"
        "Der Name erlaubt nur Buchstaben, die Ziffern 0–9, Bindestrich, Unterstrich\n"
        "und Punkt. Das Programm spricht MQTT 5 (mit einem Broker, der nur 3.1.1\n"
        "kennt, MQTT 3.1.1).\n"
        "\n"
        "Das Modul wird direkt über die Register der Schnittstelle angesprochen\n"
        "(Linux auf x86-PCs). Dazu braucht das Programm einmalig die Fähigkeit\n"
        "CAP_SYS_RAWIO:\n"
        "  sudo setcap cap_sys_rawio+ep /usr/bin/yrn-win\n"
        "Es holt sich beim Start den Zugriff auf genau die drei Portadressen und gibt\n"
        "danach alle Rechte ab, bevor ein Fenster erscheint. Als root gestartet werden\n"
        "muss es nicht und sollte es nicht. Mit erhöhten Rechten gestartet übergeht\n"
        "es die Umgebungsvariablen, mit denen Qt und GTK Erweiterungen aus fremden\n"
        "Pfaden laden (etwa QT_PLUGIN_PATH), und -platformpluginpath; es lädt dann\n"
        "kein Plattformthema (auch nicht das GTK-Thema einer GNOME-Sitzung) und zeigt\n"
        "den schlichten Qt-Stil.\n"
        "\n"
        "Meldet das System an der Adresse keine parallele Schnittstelle (siehe\n"
        "/proc/ioports), fehlt die Berechtigung oder sperrt der Kernel den Zugriff\n"
        "(Lockdown), arbeitet das Programm mit dem simulierten Modul und nennt beim\n"
        "Start einmal den Grund und die Abhilfe.\n"
        "Ein /dev/parportN zu dieser Adresse hält das Programm, wo es sich öffnen\n"
        "lässt, für sich allein belegt, damit kein Druckertreiber dazwischenschreibt.\n");
}
