// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ModAdr.h"

std::optional<ModZie> ModAdrLes(const QString& text, QString* fehler)
{
    ModZie z;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return z;
    const auto falsch = [&] {
        *fehler = QStringLiteral("--modbus: „%1“ ist keine Angabe ADRESSE:PORT (Beispiel: "
                                 "--modbus=127.0.0.1:1502, IPv6 in eckigen Klammern: --modbus=[::1]:1502).")
                      .arg(text);
        return std::nullopt;
    };
    QString host = t;
    QString port;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype zu = t.indexOf(QLatin1Char(']'));
        if (zu < 0)
            return falsch();
        host = t.mid(1, zu - 1);
        const QString rest = t.mid(zu + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return falsch();
            port = rest.mid(1);
            if (port.isEmpty())
                return falsch();
        }
    } else if (const qsizetype p = t.lastIndexOf(QLatin1Char(':')); p >= 0) {
        if (t.indexOf(QLatin1Char(':')) != p)
            return falsch();  // a bare IPv6 address: the port would be ambiguous
        host = t.left(p);
        port = t.mid(p + 1);
        if (port.isEmpty())
            return falsch();
    }
    if (!host.isEmpty()) {
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            z.adr = QHostAddress(QHostAddress::LocalHost);
        else if (!z.adr.setAddress(host) || (t.startsWith(QLatin1Char('['))
                                             && z.adr.protocol() != QAbstractSocket::IPv6Protocol))
            return falsch();
    }
    if (!port.isEmpty()) {
        bool ok = false;
        const uint n = port.toUInt(&ok, 10);
        if (!ok || n < 1 || n > 65535) {
            *fehler = QStringLiteral("--modbus: der Port „%1“ liegt nicht zwischen 1 und 65535.").arg(port);
            return std::nullopt;
        }
        z.port = quint16(n);
    }
    return z;
}

QString ModZieTex(const ModZie& z)
{
    return (z.adr.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]:%2")
                                                               : QStringLiteral("%1:%2"))
        .arg(z.adr.toString())
        .arg(z.port);
}
