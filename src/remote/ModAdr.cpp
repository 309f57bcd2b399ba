// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ModAdr.h"

#include <QNetworkInterface>

#include <algorithm>

namespace {

bool NurZif(const QString& t, qsizetype max)
{
    return !t.isEmpty() && t.size() <= max && std::all_of(t.begin(), t.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Exactly four decimal parts 0..255. The C library also takes "1.2.3",
// "0x7f000001" or "010.0.0.1" (octal), which bind something else than what
// the user read; none of these is an address here.
bool PunVie(const QString& t, QHostAddress* adr)
{
    const QStringList teile = t.split(QLatin1Char('.'));
    if (teile.size() != 4)
        return false;
    for (const QString& z : teile)
        if (!NurZif(z, 3) || (z.size() > 1 && z.startsWith(QLatin1Char('0'))) || z.toUInt() > 255)
            return false;
    return adr->setAddress(t) && adr->protocol() == QAbstractSocket::IPv4Protocol;
}

}  // namespace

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
    bool v6 = false;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype zu = t.indexOf(QLatin1Char(']'));
        if (zu < 0)
            return falsch();
        host = t.mid(1, zu - 1);
        v6 = true;
        const QString rest = t.mid(zu + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return falsch();
            port = rest.mid(1);
            if (port.isEmpty())
                return falsch();
        }
        if (host.isEmpty())
            return falsch();
    } else if (const qsizetype p = t.lastIndexOf(QLatin1Char(':')); p >= 0) {
        if (t.indexOf(QLatin1Char(':')) != p)
            return falsch();  // a bare IPv6 address: the port would be ambiguous
        host = t.left(p);
        port = t.mid(p + 1);
        if (port.isEmpty())
            return falsch();
    }
    if (v6) {
        if (host.contains(QLatin1Char('[')) || !z.adr.setAddress(host)
            || z.adr.protocol() != QAbstractSocket::IPv6Protocol)
            return falsch();
    } else if (!host.isEmpty()) {
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            z.adr = QHostAddress(QHostAddress::LocalHost);
        else if (!PunVie(host, &z.adr))
            return falsch();
    }
    if (!port.isEmpty()) {
        const uint n = port.toUInt();
        if (!NurZif(port, 5) || n > 65535) {
            *fehler = QStringLiteral("--modbus: der Port „%1“ liegt nicht zwischen 0 und 65535 (0: ein freier "
                                     "Port, den das Programm meldet).")
                          .arg(port);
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

QString ModOffTex(const ModZie& z)
{
    if (z.adr.isLoopback())
        return {};
    // The networks from which the port is reached: those of the interface
    // that holds the address, or all of one family for the wildcard.
    const bool alle4 = z.adr == QHostAddress(QHostAddress::AnyIPv4);
    const bool alle6 = z.adr == QHostAddress(QHostAddress::AnyIPv6);
    QStringList netze;
    for (const QNetworkInterface& s : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& e : s.addressEntries()) {
            const QHostAddress& a = e.ip();
            const bool passt = (alle4 && a.protocol() == QAbstractSocket::IPv4Protocol)
                               || (alle6 && a.protocol() == QAbstractSocket::IPv6Protocol)
                               || a.isEqual(z.adr, QHostAddress::StrictConversion);
            if (!passt || a.isLoopback())
                continue;
            const QPair<QHostAddress, int> bereich =
                QHostAddress::parseSubnet(QStringLiteral("%1/%2").arg(a.toString()).arg(e.prefixLength()));
            const QString text = QStringLiteral("%1/%2 (%3)")
                                     .arg(bereich.first.toString())
                                     .arg(bereich.second)
                                     .arg(s.humanReadableName());
            if (!netze.contains(text))
                netze << text;
        }
    }
    const QString welche = netze.isEmpty() ? QStringLiteral("jedes Netz, das diese Adresse erreicht")
                                           : netze.join(QStringLiteral(", "));
    return QStringLiteral("Achtung: Der Modbus-Server auf %1 ist nicht nur von diesem Rechner aus erreichbar "
                          "und hat keine Anmeldung: wer eines dieser Netze erreicht, liest die Eingänge und "
                          "schaltet die Ausgänge: %2. Nur in einem vertrauenswürdigen Netz hinter einer Firewall "
                          "betreiben, sonst --modbus=127.0.0.1:%3.")
        .arg(ModZieTex(z), welche)
        .arg(z.port);
}
