// SPDX-License-Identifier: GPL-3.0-or-later
// Anything a broker can deliver to the module, and anything typed into the
// --mqtt options: the input is split at its first newline into topic and
// payload (a JSON command too), and is also read whole as an address, a
// name and a prefix.
#include "mqtt/MqtAdr.h"
#include "mqtt/MqtTop.h"

#include <QByteArray>

#include <mosquitto.h>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const QByteArray roh(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    const qsizetype nl = roh.indexOf('\n');
    const QByteArray topic = nl < 0 ? roh : roh.left(nl);
    const QByteArray nutz = nl < 0 ? QByteArray() : roh.mid(nl + 1);
    const MqtBef b = MqtBefLes("yrn-win/w1", "yrn-win/w1/" + topic, nutz);
    switch (b.art) {
    case MqtBef::Art::Bit:
        if (b.bit < 0 || b.bit > 7 || (b.kanal != Kanal::A0 && b.kanal != Kanal::A1) || nutz.size() > MqtNutMax)
            std::abort();
        break;
    case MqtBef::Art::Byte:
        if ((b.kanal != Kanal::A0 && b.kanal != Kanal::A1) || nutz.size() > MqtNutMax)
            std::abort();
        break;
    case MqtBef::Art::Fehler:
        // The message shows a bounded part of the payload, whatever its size.
        if (b.fehler.isEmpty() || b.fehler.size() > topic.size() + 2 * MqtNutMax + 200)
            std::abort();
        break;
    case MqtBef::Art::Json: {
        uint8_t a0 = 1, a1 = 2;
        QString warum;
        if (!MqtJsoAnw(nutz, a0, a1, &warum) && (warum.isEmpty() || a0 != 1 || a1 != 2))
            std::abort();  // refused means untouched, with a reason
        break;
    }
    case MqtBef::Art::Fremd:
        break;
    }
    const QString text = QString::fromUtf8(roh);
    QString fehler;
    if (const std::optional<MqtZie> z = MqtAdrLes(text, &fehler)) {
        // What was accepted reads back as the same target.
        const std::optional<MqtZie> wieder = MqtAdrLes(MqtZieTex(*z), &fehler);
        if (!wieder || wieder->host != z->host || wieder->port != z->port || wieder->tls != z->tls)
            std::abort();
    } else if (fehler.isEmpty()) {
        std::abort();
    }
    // A name that passes is a valid client id for libmosquitto and one
    // topic level; every name that passes gets an id of its own.
    if (MqtNamOk(text, &fehler)) {
        const QByteArray u = text.toUtf8();
        if (text.contains(u'/') || text.contains(u'+') || text.contains(u'#') || text.contains(QChar(0))
            || QString::fromUtf8(u) != text || mosquitto_validate_utf8(u.constData(), int(u.size())) != MOSQ_ERR_SUCCESS
            || mosquitto_sub_topic_check(u.constData()) != MOSQ_ERR_SUCCESS || u.size() > MqtNamMax)
            std::abort();
        MqtEin a, b;
        a.name = text;
        // The same bytes read as a name under another prefix, and the
        // name with its first character dropped: ids must differ.
        b.name = text.mid(1).isEmpty() ? QStringLiteral("x") + text : text.mid(1);
        if (b.name != a.name && MqtKenId(a) == MqtKenId(b))
            std::abort();
        b.name = text;
        b.praefix = QStringLiteral("yrn-win/x");
        if (MqtKenId(a) == MqtKenId(b))
            std::abort();
    } else if (fehler.isEmpty()) {
        std::abort();
    }
    if (MqtPraOk(text, QStringLiteral("mqtt-praefix"), &fehler)
        && mosquitto_pub_topic_check(text.toUtf8().constData()) != MOSQ_ERR_SUCCESS)
        std::abort();
    return 0;
}
