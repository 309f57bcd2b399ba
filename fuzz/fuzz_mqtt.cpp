// SPDX-License-Identifier: GPL-3.0-or-later
// Anything a broker can deliver to the module, and anything typed into the
// --mqtt options: the input is split at its first newline into topic and
// payload, and is also read whole as an address and a name.
#include "mqtt/MqtAdr.h"
#include "mqtt/MqtTop.h"

#include <QByteArray>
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
    if (MqtNamOk(text, &fehler)) {
        if (text.contains(u'/') || text.contains(u'+') || text.contains(u'#') || text.contains(QChar(0)))
            std::abort();
        MqtKonTop(text, Kanal::A0, 0);
    }
    return 0;
}
