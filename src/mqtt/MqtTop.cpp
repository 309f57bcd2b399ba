// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/MqtTop.h"

#include "mqtt/MqtAdr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

bool IstAus(Kanal k) { return k == Kanal::A0 || k == Kanal::A1; }

QString BitNam(Kanal k, int bit) { return QStringLiteral("%1.%2").arg(QLatin1String(MqtKanNam(k))).arg(bit); }

QString FehTex(const QByteArray& topic, const QByteArray& nutz, const QString& warum)
{
    return QStringLiteral("%1: „%2“ %3; nichts geschaltet.").arg(QString::fromUtf8(topic), MqtNutTex(nutz), warum);
}

}  // namespace

const char* MqtKanNam(Kanal k)
{
    switch (k) {
    case Kanal::E0: return "E0";
    case Kanal::E1: return "E1";
    case Kanal::A0: return "A0";
    case Kanal::A1: return "A1";
    }
    return "?";
}

QByteArray MqtWurzel(const MqtEin& ein) { return ein.praefix.toUtf8() + '/' + ein.name.toUtf8(); }

QString MqtKenn(const MqtEin& ein)
{
    return QStringLiteral("yrn-win-") + (ein.praefix == QLatin1String("yrn-win") ? ein.name : ein.praefix + u'/' + ein.name);
}

QByteArray MqtKanTop(const QByteArray& wurzel, Kanal k) { return wurzel + '/' + MqtKanNam(k); }

QByteArray MqtBitTop(const QByteArray& wurzel, Kanal k, int bit)
{
    return MqtKanTop(wurzel, k) + '/' + QByteArray::number(bit);
}

bool MqtTopPas(const QByteArray& filter, const QByteArray& topic)
{
    const QList<QByteArray> f = filter.split('/'), t = topic.split('/');
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f[i] == "#")
            return true;
        if (i >= t.size() || (f[i] != "+" && f[i] != t[i]))
            return false;
    }
    return f.size() == t.size();
}

QString MqtNutTex(const QByteArray& nutz)
{
    QString t = QString::fromUtf8(nutz.left(MqtNutMax));
    for (QChar& c : t)
        if (!c.isPrint() || c == QChar::ReplacementCharacter)
            c = u'?';
    return nutz.size() > MqtNutMax ? t + QStringLiteral("…") : t;
}

MqtBef MqtBefLes(const QByteArray& wurzel, const QByteArray& topic, const QByteArray& nutz)
{
    MqtBef b;
    if (!topic.startsWith(QByteArray(wurzel + '/')) || !topic.endsWith("/set"))
        return b;
    if (topic == wurzel + "/zustand/set") {
        if (nutz.size() > MqtJsoMax) {
            b.art = MqtBef::Art::Fehler;
            b.fehler = FehTex(topic, nutz, QStringLiteral("ist zu lang (%1 Bytes, höchstens %2)")
                                               .arg(nutz.size())
                                               .arg(MqtJsoMax));
        } else {
            b.art = MqtBef::Art::Json;
        }
        return b;
    }
    const QByteArray mitte = topic.mid(wurzel.size() + 1, topic.size() - wurzel.size() - 1 - 4);
    const QList<QByteArray> teile = mitte.split('/');
    Kanal k;
    if (teile[0] == "A0")
        k = Kanal::A0;
    else if (teile[0] == "A1")
        k = Kanal::A1;
    else
        return b;  // also E0/set: inputs take no commands, and we do not subscribe there
    b.kanal = k;
    int bit = -1;
    if (teile.size() == 2) {
        if (teile[1].size() != 1 || teile[1][0] < '0' || teile[1][0] > '7')
            return b;
        bit = teile[1][0] - '0';
    } else if (teile.size() != 1) {
        return b;
    }
    const auto falsch = [&](const QString& warum) {
        b.art = MqtBef::Art::Fehler;
        b.fehler = FehTex(topic, nutz, warum);
        return b;
    };
    if (nutz.size() > MqtNutMax)
        return falsch(QStringLiteral("ist zu lang (%1 Bytes, höchstens %2)").arg(nutz.size()).arg(MqtNutMax));
    const QByteArray w = nutz.trimmed().toUpper();
    if (bit >= 0) {
        b.bit = int16_t(bit);
        b.art = MqtBef::Art::Bit;
        if (w == "ON")
            b.tun = MqtBef::Tun::Ein;
        else if (w == "OFF")
            b.tun = MqtBef::Tun::Aus;
        else if (w == "TOGGLE")
            b.tun = MqtBef::Tun::Um;
        else
            return falsch(QStringLiteral("ist kein Befehl (erlaubt: ON, OFF, TOGGLE)"));
        return b;
    }
    bool ok = !w.isEmpty() && w.size() <= 3;
    for (const char c : w)
        ok = ok && c >= '0' && c <= '9';
    const int n = ok ? w.toInt() : -1;
    if (n < 0 || n > 255)
        return falsch(QStringLiteral("ist kein Wert von 0 bis 255"));
    b.art = MqtBef::Art::Byte;
    b.wert = uint8_t(n);
    return b;
}

bool MqtJsoAnw(const QByteArray& nutz, uint8_t& a0, uint8_t& a1, QString* fehler)
{
    QJsonParseError pe{};
    const QJsonDocument d = QJsonDocument::fromJson(nutz, &pe);
    if (pe.error != QJsonParseError::NoError || !d.isObject()) {
        *fehler = QStringLiteral("ist kein JSON-Objekt (Beispiel: {\"A0\": 255, \"A1.3\": \"ON\"})");
        return false;
    }
    const QJsonObject o = d.object();
    if (o.isEmpty()) {
        *fehler = QStringLiteral("nennt keinen Ausgang");
        return false;
    }
    uint8_t w[2] = {a0, a1};
    // Bytes first, so {"A0": 0, "A0.3": "ON"} means 8 whatever the order.
    for (int gang = 0; gang < 2; ++gang) {
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString s = it.key();
            const bool byte = s == QLatin1String("A0") || s == QLatin1String("A1");
            const bool bit = s.size() == 4 && (s.startsWith(QLatin1String("A0.")) || s.startsWith(QLatin1String("A1.")))
                             && s[3] >= u'0' && s[3] <= u'7';
            if (!byte && !bit) {
                *fehler = QStringLiteral("nennt „%1“, das kein Ausgang ist (erlaubt: A0, A1, A0.0 … A1.7)")
                              .arg(s.left(MqtNutMax));
                return false;
            }
            if (byte != (gang == 0))
                continue;
            uint8_t& z = w[s[1] == u'1' ? 1 : 0];
            const QJsonValue v = it.value();
            if (byte) {
                const double n = v.toDouble(-1);
                if (!v.isDouble() || n < 0 || n > 255 || n != double(int(n))) {
                    *fehler = QStringLiteral("gibt %1 keinen Wert von 0 bis 255").arg(s);
                    return false;
                }
                z = uint8_t(n);
                continue;
            }
            const auto maske = uint8_t(1u << (s[3].unicode() - u'0'));
            const QString t = v.isString() ? v.toString().trimmed().toUpper() : QString();
            if (v.isBool())
                z = v.toBool() ? uint8_t(z | maske) : uint8_t(z & ~maske);
            else if (t == QLatin1String("ON"))
                z = uint8_t(z | maske);
            else if (t == QLatin1String("OFF"))
                z = uint8_t(z & ~maske);
            else if (t == QLatin1String("TOGGLE"))
                z = uint8_t(z ^ maske);
            else {
                *fehler = QStringLiteral("gibt %1 keinen Befehl (erlaubt: \"ON\", \"OFF\", \"TOGGLE\", true, false)")
                              .arg(s);
                return false;
            }
        }
    }
    a0 = w[0];
    a1 = w[1];
    return true;
}

QByteArray MqtZusJso(const std::array<uint8_t, 4>& werte, const std::array<MqtStaBit, 32>& bits)
{
    QJsonObject o, b;
    for (int k = 0; k < 4; ++k) {
        const auto kanal = Kanal(k);
        o[QLatin1String(MqtKanNam(kanal))] = int(werte[size_t(k)]);
        for (int i = 0; i < 8; ++i) {
            const MqtStaBit& s = bits[size_t(k * 8 + i)];
            QJsonObject e;
            e[QStringLiteral("wert")] = s.wert;
            e[QStringLiteral("name")] = s.name.trimmed().isEmpty() ? BitNam(kanal, i) : s.name.trimmed();
            e[QStringLiteral("flanken")] = double(s.flanken);
            b[BitNam(kanal, i)] = e;
        }
    }
    o[QStringLiteral("bits")] = b;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

namespace {

// Reversible into [A-Za-z0-9_-]: '_' doubled, every other character outside
// [A-Za-z0-9-] as "_<hex code point>_".
QString IdEsc(const QString& t)
{
    QString r;
    for (const char32_t c : t.toUcs4()) {
        if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'-')
            r += QChar(char16_t(c));
        else if (c == U'_')
            r += QStringLiteral("__");
        else
            r += QStringLiteral("_%1_").arg(uint(c), 0, 16);
    }
    return r;
}

}  // namespace

QString MqtKenId(const MqtEin& ein)
{
    static const QRegularExpression schlicht(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const bool std = ein.praefix == QLatin1String("yrn-win");
    if (std && schlicht.match(ein.name).hasMatch())
        return QStringLiteral("yrn-win_") + ein.name;
    // A name holds no '/', so "name" and "prefix/name" never escape alike.
    return QStringLiteral("yrn-win-") + IdEsc(std ? ein.name : ein.praefix + u'/' + ein.name);
}

QByteArray MqtKonTop(const MqtEin& ein, Kanal k, int bit)
{
    return ein.discPraefix.toUtf8() + '/' + QByteArray(IstAus(k) ? "switch" : "binary_sensor") + '/'
           + MqtKenId(ein).toUtf8() + '/' + MqtKanNam(k) + '_' + QByteArray::number(bit) + "/config";
}

namespace {

// One entity: what a per-entity config and a device-based component share.
QJsonObject KomObj(const MqtEin& ein, Kanal k, int bit, const QString& kanName)
{
    const QByteArray wurzel = MqtWurzel(ein);
    QJsonObject o;
    o[QStringLiteral("name")] = kanName.trimmed().isEmpty() ? BitNam(k, bit) : kanName.trimmed();
    o[QStringLiteral("unique_id")] = QStringLiteral("%1_%2_%3").arg(MqtKenId(ein), QLatin1String(MqtKanNam(k))).arg(bit);
    o[QStringLiteral("state_topic")] = QString::fromUtf8(MqtBitTop(wurzel, k, bit));
    // Inverted, Home Assistant's "on" is the bit at 0; the topics stay as
    // they are, so other clients see the bit as it is.
    const size_t i = size_t(int(k) * 8 + bit) & 31;
    const QString an = ein.invertiert[i] ? QStringLiteral("OFF") : QStringLiteral("ON");
    const QString aus = ein.invertiert[i] ? QStringLiteral("ON") : QStringLiteral("OFF");
    o[QStringLiteral("payload_on")] = an;
    o[QStringLiteral("payload_off")] = aus;
    if (!ein.klasse[i].isEmpty())
        o[QStringLiteral("device_class")] = ein.klasse[i];
    if (IstAus(k)) {
        o[QStringLiteral("command_topic")] = QString::fromUtf8(MqtBitTop(wurzel, k, bit) + "/set");
        o[QStringLiteral("state_on")] = an;
        o[QStringLiteral("state_off")] = aus;
        o[QStringLiteral("optimistic")] = false;
        o[QStringLiteral("retain")] = false;
        o[QStringLiteral("qos")] = 1;
    }
    return o;
}

// Device, origin and availability: once per device-based message, in every
// per-entity one.
void GerDaz(QJsonObject& o, const MqtEin& ein, const QString& version)
{
    const QByteArray wurzel = MqtWurzel(ein);
    o[QStringLiteral("availability_topic")] = QString::fromUtf8(wurzel + "/status");
    o[QStringLiteral("payload_available")] = QStringLiteral("online");
    o[QStringLiteral("payload_not_available")] = QStringLiteral("offline");
    QJsonObject g;
    g[QStringLiteral("identifiers")] = QJsonArray{MqtKenId(ein)};
    g[QStringLiteral("name")] = QStringLiteral("YRN-WIN %1").arg(ein.name);
    g[QStringLiteral("manufacturer")] = QStringLiteral("YRN-WIN");
    g[QStringLiteral("model")] = QStringLiteral("E/A-Modul an der parallelen Schnittstelle");
    g[QStringLiteral("sw_version")] = version;
    o[QStringLiteral("device")] = g;
    QJsonObject herkunft;
    herkunft[QStringLiteral("name")] = QStringLiteral("yrn-win");
    herkunft[QStringLiteral("sw_version")] = version;
    o[QStringLiteral("origin")] = herkunft;
}

}  // namespace

QByteArray MqtKonfig(const MqtEin& ein, Kanal k, int bit, const QString& kanName, const QString& version)
{
    QJsonObject o = KomObj(ein, k, bit, kanName);
    GerDaz(o, ein, version);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray MqtGerTop(const MqtEin& ein)
{
    return ein.discPraefix.toUtf8() + "/device/" + MqtKenId(ein).toUtf8() + "/config";
}

QByteArray MqtGerKonfig(const MqtEin& ein, const std::array<std::array<QString, 8>, 4>& namen, const QString& version)
{
    QJsonObject o, kom;
    GerDaz(o, ein, version);
    for (int n = 0; n < 4; ++n) {
        const auto k = Kanal(n);
        for (int bit = 0; bit < 8; ++bit) {
            QJsonObject e = KomObj(ein, k, bit, namen[size_t(n)][size_t(bit)]);
            e[QStringLiteral("platform")] = IstAus(k) ? QStringLiteral("switch") : QStringLiteral("binary_sensor");
            kom[QStringLiteral("%1_%2").arg(QLatin1String(MqtKanNam(k))).arg(bit)] = e;
        }
    }
    o[QStringLiteral("components")] = kom;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
