// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Modbus TCP server: answers the register map of ModReg from the
// channel model, in the event loop of the thread that owns the model (the
// GUI thread), as a user at the window would: a write switches the output
// indicators and, unless the output side runs automatically, runs one output
// cycle; a read of the inputs runs one input cycle first unless the input
// side runs automatically. Modbus has no authentication: whoever reaches the
// port can switch the outputs.
#include <QHash>
#include <QHostAddress>
#include <QModbusTcpServer>
#include <QString>

class KanMod;
class QTcpSocket;

class ModSer : public QModbusTcpServer {
    Q_OBJECT
public:
    // Connections held at once. A further client displaces the one that has
    // been silent longest if that one has said nothing for VerStiMs, so
    // forgotten connections cannot lock others out; otherwise it is refused,
    // so a burst of new connections cannot push out clients that poll.
    static constexpr int VerMax = 64;
    static constexpr qint64 VerStiMs = 10000;
    // The unit identifier answered; requests to others get no answer.
    static constexpr int ModEinKen = 1;

    explicit ModSer(KanMod& mod, QObject* parent = nullptr);
    ~ModSer() override;

    // Listens on adr:port. False, with a German cause and remedy in
    // *fehler, when the address cannot be bound.
    bool starten(const QHostAddress& adr, quint16 port, QString* fehler);

    int verbindungen() const { return int(aktiv_.size()); }

protected:
    QModbusResponse processRequest(const QModbusPdu& request) override;

private:
    class Beobachter;
    bool annehmen(QTcpSocket* neu);

    KanMod& mod_;
    QHash<QTcpSocket*, qint64> aktiv_;  // connection -> time of its last data (monotonic ms)
};
