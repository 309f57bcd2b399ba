// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/MqtAdr.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <cstring>

namespace {

QString Beispiel()
{
    return QStringLiteral("Beispiele: --mqtt=mqtt://broker.local:1883, --mqtt=mqtts://broker.local:8883, "
                          "--mqtt=mqtt://[::1]:1883");
}

// A DNS name: labels of letters, digits and hyphens, not starting or ending
// with a hyphen.
bool NamOk(const QString& h)
{
    static const QRegularExpression re(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return re.match(h).hasMatch();
}

}  // namespace

std::optional<MqtZie> MqtAdrLes(const QString& url, QString* fehler)
{
    const auto falsch = [&](const QString& warum) {
        *fehler = QStringLiteral("--mqtt: „%1“ %2. %3").arg(url, warum, Beispiel());
        return std::nullopt;
    };
    MqtZie z;
    QString rest;
    if (url.startsWith(QLatin1String("mqtt://"))) {
        rest = url.mid(7);
    } else if (url.startsWith(QLatin1String("mqtts://"))) {
        rest = url.mid(8);
        z.tls = true;
        z.port = 8883;
    } else {
        return falsch(QStringLiteral("beginnt nicht mit mqtt:// oder mqtts://"));
    }
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);  // "mqtt://host/" as browsers write it
    if (rest.contains(QLatin1Char('/')) || rest.contains(QLatin1Char('?')) || rest.contains(QLatin1Char('#')))
        return falsch(QStringLiteral("enthält einen Pfad oder eine Abfrage; erlaubt ist nur Rechner und Port"));
    if (rest.contains(QLatin1Char('@'))) {
        // Not repeated: what stands before the @ may be a password.
        *fehler = QStringLiteral("--mqtt: die Adresse enthält Anmeldedaten (…@). Benutzer und Passwort gehören "
                                 "nicht auf die Befehlszeile, wo jeder Benutzer des Rechners sie lesen kann, sondern "
                                 "in die Datei von --mqtt-passwort=DATEI.");
        return std::nullopt;
    }
    QString host = rest;
    QString port;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype zu = rest.indexOf(QLatin1Char(']'));
        if (zu < 0)
            return falsch(QStringLiteral("hat keine schließende Klammer nach der IPv6-Adresse"));
        host = rest.mid(1, zu - 1);
        const QString nach = rest.mid(zu + 1);
        if (!nach.isEmpty()) {
            if (!nach.startsWith(QLatin1Char(':')))
                return falsch(QStringLiteral("hat nach der IPv6-Adresse etwas anderes als :PORT"));
            port = nach.mid(1);
            if (port.isEmpty())
                return falsch(QStringLiteral("hat einen Doppelpunkt ohne Port"));
        }
        QHostAddress a;
        if (!a.setAddress(host) || a.protocol() != QAbstractSocket::IPv6Protocol)
            return falsch(QStringLiteral("hat in eckigen Klammern keine IPv6-Adresse"));
    } else {
        if (const qsizetype p = rest.lastIndexOf(QLatin1Char(':')); p >= 0) {
            if (rest.indexOf(QLatin1Char(':')) != p)
                return falsch(QStringLiteral("enthält eine IPv6-Adresse ohne eckige Klammern"));
            host = rest.left(p);
            port = rest.mid(p + 1);
            if (port.isEmpty())
                return falsch(QStringLiteral("hat einen Doppelpunkt ohne Port"));
        }
        if (host.isEmpty())
            return falsch(QStringLiteral("nennt keinen Rechner"));
        if (!NamOk(host))
            return falsch(QStringLiteral("nennt keinen gültigen Rechnernamen und keine IP-Adresse"));
    }
    if (!port.isEmpty()) {
        bool ok = false;
        const uint n = port.toUInt(&ok, 10);
        if (!ok || port.startsWith(QLatin1Char('+')) || n < 1 || n > 65535) {
            *fehler = QStringLiteral("--mqtt: der Port „%1“ liegt nicht zwischen 1 und 65535.").arg(port);
            return std::nullopt;
        }
        z.port = uint16_t(n);
    }
    z.host = host;
    return z;
}

QString MqtZieTex(const MqtZie& z)
{
    // Joined, not arg()-chained: a host may hold a "%1" (an IPv6 scope).
    const bool v6 = z.host.contains(QLatin1Char(':'));
    return (z.tls ? QStringLiteral("mqtts://") : QStringLiteral("mqtt://")) + (v6 ? QStringLiteral("[") : QString())
           + z.host + (v6 ? QStringLiteral("]:") : QStringLiteral(":")) + QString::number(z.port);
}

namespace {

// Letters of any script, ASCII digits, '-', '_', '.': nothing a broker,
// libmosquitto's client id check or a topic filter treats specially.
bool NamZeiOk(char32_t c)
{
    if (c == U'-' || c == U'_' || c == U'.' || (c >= U'0' && c <= U'9'))
        return true;
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    return QChar::isLetter(c) && !QChar::isNonCharacter(c);
}

QString ErlTex()
{
    return QStringLiteral("erlaubt sind nur Buchstaben, die Ziffern 0–9, Bindestrich, Unterstrich und Punkt");
}

// The first character outside the rule, for the message; empty if none.
// Invalid UTF-8 has already become U+FFFD, which is no letter.
QString ErsFal(const QString& t)
{
    for (const char32_t c : t.toUcs4())
        if (!NamZeiOk(c)) {
            if (c == 0xFFFD)
                return QStringLiteral("ungültiges UTF-8 oder U+FFFD");
            const QString z = QChar::isPrint(c) ? QStringLiteral("„%1“ ").arg(QString::fromUcs4(&c, 1)) : QString();
            return z + QStringLiteral("(U+%1)").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        }
    return {};
}

// A text as it can be shown: what does not print becomes '?'.
QString Zeigbar(const QString& t)
{
    QString z;
    for (const char32_t c : t.toUcs4())
        z += QChar::isPrint(c) && c != 0xFFFD ? QString::fromUcs4(&c, 1) : QStringLiteral("?");
    return z;
}

}  // namespace

bool MqtNamOk(const QString& name, QString* fehler)
{
    const auto falsch = [&](const QString& warum) {
        *fehler = QStringLiteral("--mqtt-name: „%1“ %2; %3, höchstens %4 Bytes (z. B. --mqtt-name=werkstatt-1).")
                      .arg(Zeigbar(name), warum, ErlTex())
                      .arg(MqtNamMax);
        return false;
    };
    if (name.isEmpty())
        return falsch(QStringLiteral("ist leer"));
    if (const QString f = ErsFal(name); !f.isEmpty())
        return falsch(QStringLiteral("enthält ein nicht erlaubtes Zeichen: %1").arg(f));
    if (name.toUtf8().size() > MqtNamMax)
        return falsch(QStringLiteral("ist länger als %1 Bytes").arg(MqtNamMax));
    return true;
}

bool MqtPraOk(const QString& praefix, const QString& opt, QString* fehler)
{
    const auto falsch = [&](const QString& warum) {
        *fehler = QStringLiteral("--%1: „%2“ %3; erlaubt sind Themenebenen aus Buchstaben, den Ziffern 0–9, "
                                 "Bindestrich, Unterstrich und Punkt, getrennt durch /, höchstens %4 Bytes "
                                 "(z. B. --%1=werk/halle-2).")
                      .arg(opt, Zeigbar(praefix), warum)
                      .arg(MqtPraMax);
        return false;
    };
    if (praefix.isEmpty())
        return falsch(QStringLiteral("ist leer"));
    if (praefix.toUtf8().size() > MqtPraMax)
        return falsch(QStringLiteral("ist länger als %1 Bytes").arg(MqtPraMax));
    for (const QString& ebene : praefix.split(u'/')) {
        if (ebene.isEmpty())
            return falsch(QStringLiteral("hat eine leere Ebene (// oder / am Anfang oder Ende)"));
        if (const QString f = ErsFal(ebene); !f.isEmpty())
            return falsch(QStringLiteral("enthält ein nicht erlaubtes Zeichen: %1").arg(f));
    }
    return true;
}

QString MqtNamStd()
{
    QString n = QHostInfo::localHostName().section(QLatin1Char('.'), 0, 0);
    static const QRegularExpression schlecht(QStringLiteral("[^A-Za-z0-9_.-]"));
    n.replace(schlecht, QStringLiteral("_"));
    return n.isEmpty() ? QStringLiteral("yrn-win") : n.left(MqtNamMax);
}

namespace {

// The two lines; the password line is kept as bytes, without its line end.
std::optional<MqtZug> ZugZer(const QByteArray& roh, const QString& woher, QString* fehler)
{
    MqtZug z;
    qsizetype nl = roh.indexOf('\n');
    QByteArray b = nl < 0 ? roh : roh.left(nl);
    if (b.endsWith('\r'))
        b.chop(1);
    QByteArray p = nl < 0 ? QByteArray() : roh.mid(nl + 1);
    if (const qsizetype e = p.indexOf('\n'); e >= 0) {
        if (!p.mid(e + 1).trimmed().isEmpty()) {
            *fehler = QStringLiteral("%1: mehr als zwei Zeilen; erwartet werden der Benutzer in der ersten "
                                     "und das Passwort in der zweiten Zeile.")
                          .arg(woher);
            return std::nullopt;
        }
        p.truncate(e);
    }
    if (p.endsWith('\r'))
        p.chop(1);
    if (b.isEmpty() && !p.isEmpty()) {
        *fehler = QStringLiteral("%1: die erste Zeile (der Benutzer) ist leer.").arg(woher);
        return std::nullopt;
    }
    if (b.contains('\0') || p.contains('\0')) {
        *fehler = QStringLiteral("%1: enthält ein Nullzeichen.").arg(woher);
        return std::nullopt;
    }
    z.benutzer = QString::fromUtf8(b);
    if (z.benutzer.toUtf8() != b) {
        *fehler = QStringLiteral("%1: der Benutzer ist kein gültiges UTF-8.").arg(woher);
        return std::nullopt;
    }
    z.passwort = p;
    return z;
}

}  // namespace

std::optional<MqtZug> MqtZugLes(const QString& datei, QString* fehler, QString* hinweis)
{
    QFile f(datei);
    const QFileInfo info(datei);
    if (info.exists() && !info.isFile()) {
        *fehler = QStringLiteral("--mqtt-passwort: „%1“ ist keine gewöhnliche Datei.").arg(datei);
        return std::nullopt;
    }
    if (!info.exists()) {
        *fehler = QStringLiteral("--mqtt-passwort: die angegebene Datei gibt es nicht. --mqtt-passwort nennt eine "
                                 "Datei mit dem Benutzer in der ersten und dem Passwort in der zweiten Zeile, nie "
                                 "das Passwort selbst.");
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        // The name is not repeated: whoever typed the password itself here
        // would find it in the log.
        // In German, not Qt's English reason.
        *fehler = QStringLiteral("--mqtt-passwort: die angegebene Datei %1. --mqtt-passwort nennt eine Datei mit dem "
                                 "Benutzer in der ersten und dem Passwort in der zweiten Zeile, nie das Passwort "
                                 "selbst.")
                      .arg(info.isReadable() ? QStringLiteral("lässt sich nicht öffnen")
                                             : QStringLiteral("darf dieser Benutzer nicht lesen (Rechte der Datei "
                                                              "prüfen; als Dienst: LoadCredential=)"));
        return std::nullopt;
    }
    constexpr qint64 Max = 4096;
    QByteArray roh = f.read(Max + 1);
    if (roh.size() > Max) {
        roh.fill('\0');
        *fehler = QStringLiteral("--mqtt-passwort: „%1“ ist länger als %2 Bytes; erwartet werden zwei Zeilen, "
                                 "Benutzer und Passwort.")
                      .arg(datei, QString::number(Max));
        return std::nullopt;
    }
    if (hinweis && (info.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)))
        *hinweis = QStringLiteral("Die Zugangsdatei „%1“ dürfen auch andere Benutzer lesen; "
                                  "Abhilfe: chmod 600 „%1“.")
                       .arg(datei);
    std::optional<MqtZug> z = ZugZer(roh, QStringLiteral("--mqtt-passwort „%1“").arg(datei), fehler);
    roh.fill('\0');
    return z;
}

std::optional<MqtZug> MqtZugUmg(QString* fehler)
{
    MqtZug z;
    const char* b = std::getenv("YRN_MQTT_BENUTZER");
    const char* p = std::getenv("YRN_MQTT_PASSWORT");
    if (p && !b) {
        *fehler = QStringLiteral("YRN_MQTT_PASSWORT ist gesetzt, YRN_MQTT_BENUTZER nicht.");
        return std::nullopt;
    }
    if (b)
        z.benutzer = QString::fromLocal8Bit(b);
    if (p)
        z.passwort = QByteArray(p);
    // Nothing started later inherits the password.
    if (p)
        std::memset(const_cast<char*>(p), 0, std::strlen(p));
    unsetenv("YRN_MQTT_PASSWORT");
    unsetenv("YRN_MQTT_BENUTZER");
    return z;
}

namespace {
// "E0.3" → 3, "A1.7" → 31; -1 for anything else.
int BitIdx(const QString& t)
{
    static const QRegularExpression bit(QStringLiteral("^([EA])([01])\\.([0-7])$"));
    const auto m = bit.match(t.trimmed());
    if (!m.hasMatch())
        return -1;
    return (m.captured(1) == QLatin1String("A") ? 16 : 0) + m.captured(2).toInt() * 8 + m.captured(3).toInt();
}
}  // namespace

bool MqtKlaLes(const QString& text, MqtEin& ein, QString* fehler)
{
    // Home Assistant's device classes of a binary sensor and of a switch.
    static const QStringList sensor = {
        QStringLiteral("battery"),   QStringLiteral("battery_charging"), QStringLiteral("carbon_monoxide"),
        QStringLiteral("cold"),      QStringLiteral("connectivity"),     QStringLiteral("door"),
        QStringLiteral("garage_door"), QStringLiteral("gas"),            QStringLiteral("heat"),
        QStringLiteral("light"),     QStringLiteral("lock"),             QStringLiteral("moisture"),
        QStringLiteral("motion"),    QStringLiteral("moving"),           QStringLiteral("occupancy"),
        QStringLiteral("opening"),   QStringLiteral("plug"),             QStringLiteral("power"),
        QStringLiteral("presence"),  QStringLiteral("problem"),          QStringLiteral("running"),
        QStringLiteral("safety"),    QStringLiteral("smoke"),            QStringLiteral("sound"),
        QStringLiteral("tamper"),    QStringLiteral("update"),           QStringLiteral("vibration"),
        QStringLiteral("window")};
    static const QStringList schalter = {QStringLiteral("outlet"), QStringLiteral("switch")};
    for (const QString& teil : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype gl = teil.indexOf(u'=');
        const int i = gl < 0 ? -1 : BitIdx(teil.left(gl));
        if (i < 0) {
            *fehler = QStringLiteral("--mqtt-klasse: „%1“ ist kein Bit mit Klasse (Beispiel: "
                                     "--mqtt-klasse=E0.3=door,A1.0=outlet).")
                          .arg(teil);
            return false;
        }
        const QString k = teil.mid(gl + 1).trimmed();
        const QStringList& erlaubt = i >= 16 ? schalter : sensor;
        if (!erlaubt.contains(k)) {
            *fehler = QStringLiteral("--mqtt-klasse: „%1“ ist keine Geräteklasse von Home Assistant für %2 (erlaubt: %3).")
                          .arg(k, i >= 16 ? QStringLiteral("einen Ausgang") : QStringLiteral("einen Eingang"),
                               erlaubt.join(QStringLiteral(", ")));
            return false;
        }
        ein.klasse[size_t(i)] = k;
    }
    return true;
}

bool MqtInvLes(const QString& text, MqtEin& ein, QString* fehler)
{
    for (const QString& teil : text.split(u',', Qt::SkipEmptyParts)) {
        const int i = BitIdx(teil);
        if (i < 0) {
            *fehler = QStringLiteral("--mqtt-invertiert: „%1“ ist kein Bit (E0.0 bis A1.7; Beispiel: "
                                     "--mqtt-invertiert=E0.2,E1.0).")
                          .arg(teil);
            return false;
        }
        ein.invertiert[size_t(i)] = true;
    }
    return true;
}
