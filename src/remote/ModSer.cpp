// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ModSer.h"

#include "modell/KanMod.h"
#include "remote/ModReg.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

qint64 JetztMs()
{
    static QElapsedTimer uhr = [] {
        QElapsedTimer u;
        u.start();
        return u;
    }();
    return uhr.elapsed();
}

// Why a listening socket could not be opened, and what to do, in German.
QString BinGru(const QHostAddress& adr, quint16 port)
{
    QTcpServer probe;
    const QString ziel = (adr.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]:%2")
                                                                           : QStringLiteral("%1:%2"))
                             .arg(adr.toString())
                             .arg(port);
    QString grund;
    if (probe.listen(adr, port)) {
        grund = QStringLiteral("unbekannter Fehler");
    } else {
        switch (probe.serverError()) {
        case QAbstractSocket::AddressInUseError:
            grund = QStringLiteral("der Port ist schon belegt (läuft das Programm ein zweites Mal oder ein "
                                   "anderer Modbus-Server?). Abhilfe: einen anderen Port wählen, z. B. "
                                   "--modbus=%1:1503")
                        .arg(adr.toString());
            break;
        case QAbstractSocket::SocketAddressNotAvailableError:
            grund = QStringLiteral("diese Adresse gehört zu keiner Netzwerkschnittstelle des Rechners. "
                                   "Abhilfe: eine eigene Adresse angeben (siehe „ip address“) oder "
                                   "127.0.0.1");
            break;
        case QAbstractSocket::SocketAccessError:
            grund = QStringLiteral("Ports unter 1024 darf nur ein Programm mit Administratorrechten öffnen. "
                                   "Abhilfe: einen Port ab 1024 wählen, z. B. 1502");
            break;
        default:
            grund = probe.errorString();
            break;
        }
    }
    return QStringLiteral("Der Modbus-Server kann %1 nicht öffnen: %2. Das Programm läuft ohne Modbus-Server "
                          "weiter.")
        .arg(ziel, grund);
}

// The function code as sent. QModbusPdu::functionCode() turns a code a
// client made up (garbage has any byte there) into a value its enum does not
// hold; the serialised PDU starts with the byte itself.
uint8_t FktRoh(const QModbusPdu& pdu)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << pdu;
    return b.isEmpty() ? 0 : uint8_t(b[0]);
}

}  // namespace

class ModSer::Beobachter : public QModbusTcpConnectionObserver {
public:
    explicit Beobachter(ModSer& ser) : ser_(ser) {}
    bool acceptNewConnection(QTcpSocket* neu) override { return ser_.annehmen(neu); }

private:
    ModSer& ser_;
};

ModSer::ModSer(KanMod& mod, QObject* parent) : QModbusTcpServer(parent), mod_(mod)
{
    // Qt answers exactly one unit identifier; 1 is what mbpoll, Node-RED and
    // most PLC tools send by default.
    setServerAddress(ModEinKen);
    installConnectionObserver(new Beobachter(*this));
    connect(this, &QModbusTcpServer::modbusClientDisconnected, this,
            [this](QTcpSocket* weg) { aktiv_.remove(weg); });
}

ModSer::~ModSer()
{
    disconnectDevice();
}

bool ModSer::starten(const QHostAddress& adr, quint16 port, QString* fehler)
{
    setConnectionParameter(QModbusDevice::NetworkAddressParameter, adr.toString());
    setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    if (connectDevice() && state() == QModbusDevice::ConnectedState)
        return true;
    disconnectDevice();
    if (fehler)
        *fehler = BinGru(adr, port);
    return false;
}

bool ModSer::annehmen(QTcpSocket* neu)
{
    if (aktiv_.size() >= VerMax) {
        auto stil = aktiv_.begin();
        for (auto it = aktiv_.begin(); it != aktiv_.end(); ++it)
            if (it.value() < stil.value())
                stil = it;
        if (JetztMs() - stil.value() < VerStiMs)
            return false;
        QTcpSocket* alt = stil.key();
        aktiv_.erase(stil);
        alt->abort();
    }
    // A frame is at most 260 bytes. With the read buffer capped, a client
    // that floods the port is held back by TCP flow control instead of
    // being read into memory faster than its frames are parsed.
    neu->setReadBufferSize(16 * 1024);
    aktiv_.insert(neu, JetztMs());
    connect(neu, &QTcpSocket::readyRead, this, [this, neu] {
        if (auto it = aktiv_.find(neu); it != aktiv_.end())
            it.value() = JetztMs();
    });
    return true;
}

QModbusResponse ModSer::processRequest(const QModbusPdu& request)
{
    const uint8_t roh = FktRoh(request);
    const auto fkt = QModbusPdu::FunctionCode(roh & 0x7F);
    const ModAnf anf = ModAnfLes(roh, request.data());
    if (anf.ausnahme)
        return QModbusExceptionResponse(fkt, QModbusExceptionResponse::ExceptionCode(anf.ausnahme));

    const auto stand = [this] {
        ModSta s;
        s.e0 = mod_.wert(Kanal::E0);
        s.e1 = mod_.wert(Kanal::E1);
        s.a0 = mod_.wert(Kanal::A0);
        s.a1 = mod_.wert(Kanal::A1);
        s.einRate = ModRatReg(mod_.ein().zykProSek());
        s.ausRate = ModRatReg(mod_.aus().zykProSek());
        return s;
    };
    if (anf.schreiben) {
        // Refused as a whole before anything changes, so a busy answer
        // never leaves half a write behind.
        if (mod_.belegt())
            return QModbusExceptionResponse(fkt, QModbusExceptionResponse::ServerDeviceBusy);
        const ModSta neu = ModSchAnw(anf, stand());
        const bool a0 = anf.tab == ModTab::HalReg ? anf.adr == 0 : anf.adr < 8;
        const bool a1 = anf.tab == ModTab::HalReg ? anf.adr + anf.anz > 1 : anf.adr + anf.anz > 8;
        if (a0)
            mod_.ausFernSet(Kanal::A0, neu.a0);
        if (a1)
            mod_.ausFernSet(Kanal::A1, neu.a1);
    } else if (ModEinNoe(anf)) {
        mod_.einFernLes();
    }
    return QModbusResponse(fkt, ModAntDat(anf, request.data(), stand()));
}
