// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/MqtTop.h"

#include <QCryptographicHash>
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

QByteArray MqtWurzel(const QString& name) { return "yrn-win/" + name.toUtf8(); }

QByteArray MqtKanTop(const QByteArray& wurzel, Kanal k) { return wurzel + '/' + MqtKanNam(k); }

QByteArray MqtBitTop(const QByteArray& wurzel, Kanal k, int bit)
{
    return MqtKanTop(wurzel, k) + '/' + QByteArray::number(bit);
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

QString MqtKenId(const QString& name)
{
    QString id = name;
    static const QRegularExpression schlecht(QStringLiteral("[^A-Za-z0-9_-]"));
    id.replace(schlecht, QStringLiteral("_"));
    if (id != name)
        id += QLatin1Char('_')
              + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    return QStringLiteral("yrn-win_") + id;
}

QByteArray MqtKonTop(const QString& name, Kanal k, int bit)
{
    return "homeassistant/" + QByteArray(IstAus(k) ? "switch" : "binary_sensor") + '/' + MqtKenId(name).toUtf8() + '/'
           + MqtKanNam(k) + '_' + QByteArray::number(bit) + "/config";
}

QByteArray MqtKonfig(const QString& name, Kanal k, int bit, const QString& kanName, const QString& version)
{
    const QByteArray wurzel = MqtWurzel(name);
    const QString id = MqtKenId(name);
    QJsonObject o;
    o[QStringLiteral("name")] = kanName.trimmed().isEmpty() ? BitNam(k, bit) : kanName;
    o[QStringLiteral("unique_id")] =
        QStringLiteral("%1_%2_%3").arg(id, QLatin1String(MqtKanNam(k))).arg(bit);
    o[QStringLiteral("state_topic")] = QString::fromUtf8(MqtBitTop(wurzel, k, bit));
    o[QStringLiteral("payload_on")] = QStringLiteral("ON");
    o[QStringLiteral("payload_off")] = QStringLiteral("OFF");
    if (IstAus(k)) {
        o[QStringLiteral("command_topic")] = QString::fromUtf8(MqtBitTop(wurzel, k, bit) + "/set");
        o[QStringLiteral("state_on")] = QStringLiteral("ON");
        o[QStringLiteral("state_off")] = QStringLiteral("OFF");
        o[QStringLiteral("optimistic")] = false;
        o[QStringLiteral("retain")] = false;
        o[QStringLiteral("qos")] = 1;
    }
    o[QStringLiteral("availability_topic")] = QString::fromUtf8(wurzel + "/status");
    o[QStringLiteral("payload_available")] = QStringLiteral("online");
    o[QStringLiteral("payload_not_available")] = QStringLiteral("offline");
    QJsonObject g;
    g[QStringLiteral("identifiers")] = QJsonArray{id};
    g[QStringLiteral("name")] = QStringLiteral("YRN-WIN %1").arg(name);
    g[QStringLiteral("manufacturer")] = QStringLiteral("YRN-WIN");
    g[QStringLiteral("model")] = QStringLiteral("E/A-Modul an der parallelen Schnittstelle");
    g[QStringLiteral("sw_version")] = version;
    o[QStringLiteral("device")] = g;
    QJsonObject herkunft;
    herkunft[QStringLiteral("name")] = QStringLiteral("yrn-win");
    herkunft[QStringLiteral("sw_version")] = version;
    o[QStringLiteral("origin")] = herkunft;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
