// SPDX-License-Identifier: GPL-3.0-or-later
// The Modbus server on the channel model, through Qt's own Modbus client:
// requests act as a user at the window would, with and without automatic
// operation, and a refused request changes nothing.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "remote/ModSer.h"
#include "shared/FarInd.h"

#include <QModbusDataUnit>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>


namespace {
// What Qt's client sends by default, as most tools do.
constexpr int EinKen = 1;
}  // namespace

class TstModSer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void schreibenImHandbetrieb();
    void schreibenBeiLaufenderAusgabe();
    void lesenImHandbetrieb();
    void lesenBeiLaufenderEingabe();
    void abgelehntAendertNichts();
    void belegtAntwortet06();
    void portBelegt();
    void verbindungsGrenze();

private:
    // Sends a request and waits for the answer; the reply's error and data.
    QModbusDevice::Error senden(QModbusReply* r, QModbusDataUnit* daten = nullptr,
                                QModbusPdu::ExceptionCode* code = nullptr);
    std::unique_ptr<SimMod> sim_;
    std::unique_ptr<ModBus> bus_;
    std::unique_ptr<KanMod> mod_;
    std::unique_ptr<ModSer> ser_;
    std::unique_ptr<QModbusTcpClient> cli_;
    quint16 port_ = 0;
};

void TstModSer::init()
{
    sim_ = std::make_unique<SimMod>();
    bus_ = std::make_unique<ModBus>(*sim_);
    mod_ = std::make_unique<KanMod>(*bus_);
    ser_ = std::make_unique<ModSer>(*mod_);
    QString fehler;
    QVERIFY2(ser_->starten(QHostAddress::LocalHost, 0, &fehler), qPrintable(fehler));
    port_ = ser_->port();
    QVERIFY(port_ != 0);
    cli_ = std::make_unique<QModbusTcpClient>();
    cli_->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.1"));
    cli_->setConnectionParameter(QModbusDevice::NetworkPortParameter, port_);
    cli_->setTimeout(2000);
    cli_->setNumberOfRetries(0);
    QVERIFY(cli_->connectDevice());
    QTRY_COMPARE(cli_->state(), QModbusDevice::ConnectedState);
}

void TstModSer::cleanup()
{
    cli_.reset();
    ser_.reset();
    mod_.reset();
    bus_.reset();
    sim_.reset();
}

QModbusDevice::Error TstModSer::senden(QModbusReply* r, QModbusDataUnit* daten, QModbusPdu::ExceptionCode* code)
{
    if (!r)
        return QModbusDevice::UnknownError;
    if (!r->isFinished()) {
        QSignalSpy fertig(r, &QModbusReply::finished);
        fertig.wait(3000);
    }
    const QModbusDevice::Error e = r->isFinished() ? r->error() : QModbusDevice::TimeoutError;
    if (daten)
        *daten = r->result();
    // The exception code is the first data byte of an exception response.
    // Qt 6.4's client keeps an exception answer's function code outside the
    // enum's range, so QModbusPdu::exceptionCode(), which loads it as the
    // enum, is undefined behaviour there (UBSan reports it); the byte is not.
    if (code) {
        const QByteArray d = r->rawResult().data();
        *code = e == QModbusDevice::ProtocolError && !d.isEmpty()
                    ? static_cast<QModbusPdu::ExceptionCode>(static_cast<quint8>(d.at(0)))
                    : QModbusPdu::ExtendedException;
    }
    r->deleteLater();
    return e;
}

void TstModSer::schreibenImHandbetrieb()
{
    // The write switches the indicators and runs one output cycle at once.
    QModbusDataUnit u(QModbusDataUnit::HoldingRegisters, 0, {0x5A, 0xC3});
    QCOMPARE(senden(cli_->sendWriteRequest(u, EinKen)), QModbusDevice::NoError);
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(0x5A));
    QCOMPARE(mod_->wert(Kanal::A1), uint8_t(0xC3));
    QCOMPARE(sim_->ausgang(0), uint8_t(0x5A));
    QCOMPARE(sim_->ausgang(1), uint8_t(0xC3));
    QCOMPARE(mod_->dezTex(Kanal::A0), QStringLiteral(" 90"));  // the window's display follows

    // A single coil, as a click on A1.7.
    QModbusDataUnit c(QModbusDataUnit::Coils, 15, 1);
    c.setValue(0, 0);
    QCOMPARE(senden(cli_->sendWriteRequest(c, EinKen)), QModbusDevice::NoError);
    QCOMPARE(sim_->ausgang(1), uint8_t(0x43));
}

void TstModSer::schreibenBeiLaufenderAusgabe()
{
    // A running side sends at its next tick, not at the request.
    mod_->aus().autWertSet(1);
    mod_->aus().intervallSet(6000);
    mod_->aus().knopf();
    QCOMPARE(mod_->aus().zustand(), BetSei::Zustand::Lauf);
    QModbusDataUnit u(QModbusDataUnit::HoldingRegisters, 1, QList<quint16>{0xC3});
    QCOMPARE(senden(cli_->sendWriteRequest(u, EinKen)), QModbusDevice::NoError);
    QCOMPARE(mod_->wert(Kanal::A1), uint8_t(0xC3));
    QCOMPARE(sim_->ausgang(1), uint8_t(0));
    QCOMPARE(mod_->aus().zustand(), BetSei::Zustand::Lauf);
}

void TstModSer::lesenImHandbetrieb()
{
    // The read runs one input cycle first: the current inputs, red marks gone.
    mod_->einBitKli(Kanal::E1, 7);
    sim_->setEingang(0, 0x12);
    sim_->setEingang(1, 0x80);
    QModbusDataUnit d;
    QCOMPARE(senden(cli_->sendReadRequest(QModbusDataUnit(QModbusDataUnit::DiscreteInputs, 0, 16),
                                          EinKen),
                    &d),
             QModbusDevice::NoError);
    QCOMPARE(d.valueCount(), 16);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(d.value(i), quint16((((0x80 << 8) | 0x12) >> i) & 1));
    QCOMPARE(mod_->farbe(Kanal::E1, 7), int16_t(FarBla));
    QCOMPARE(mod_->hexTex(Kanal::E0), QStringLiteral("12"));
}

void TstModSer::lesenBeiLaufenderEingabe()
{
    // A running side is not read in between: the last cycle's values; its
    // rate in input register 2, the idle output side's 0 in register 3.
    sim_->setEingang(0, 0x21);
    mod_->ein().autWertSet(1);
    mod_->ein().intervallSet(20);
    mod_->ein().knopf();
    QTRY_COMPARE(mod_->wert(Kanal::E0), uint8_t(0x21));
    QModbusDataUnit d;
    QCOMPARE(senden(cli_->sendReadRequest(QModbusDataUnit(QModbusDataUnit::InputRegisters, 2, 2),
                                          EinKen),
                    &d),
             QModbusDevice::NoError);
    QVERIFY(d.value(0) > 0);
    QCOMPARE(d.value(1), quint16(0));

    mod_->ein().stoppen();
    mod_->ein().intervallSet(6000);
    mod_->ein().knopf();  // running, next tick in 6 s
    sim_->setEingang(0, 0x44);
    QCOMPARE(senden(cli_->sendReadRequest(QModbusDataUnit(QModbusDataUnit::InputRegisters, 0, 2),
                                          EinKen),
                    &d),
             QModbusDevice::NoError);
    QCOMPARE(d.value(0), quint16(0x21));
}

void TstModSer::abgelehntAendertNichts()
{
    // 0x5A, then 0x100: the second write is refused as a whole with 03.
    mod_->ausWertSet(Kanal::A0, 0x0F);
    QModbusDataUnit u(QModbusDataUnit::HoldingRegisters, 0, {0x5A, 0x100});
    QModbusPdu::ExceptionCode code{};
    QCOMPARE(senden(cli_->sendWriteRequest(u, EinKen), nullptr, &code), QModbusDevice::ProtocolError);
    QCOMPARE(code, QModbusPdu::IllegalDataValue);
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(0x0F));
    QCOMPARE(sim_->ausgang(0), uint8_t(0));  // no cycle ran
}

void TstModSer::belegtAntwortet06()
{
    // While a wiring test owns the port, a write is answered "busy" and
    // changes nothing; reads still answer, with the inputs last read.
    sim_->setEingang(0, 0x33);
    mod_->einZyk();
    mod_->ausWertSet(Kanal::A0, 0x0F);
    mod_->ausZyk();
    mod_->belegen();
    sim_->setEingang(0, 0x44);
    QModbusPdu::ExceptionCode code{};
    QCOMPARE(senden(cli_->sendWriteRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, {0x5A, 0x5A}),
                                           EinKen),
                    nullptr, &code),
             QModbusDevice::ProtocolError);
    QCOMPARE(code, QModbusPdu::ServerDeviceBusy);
    QModbusDataUnit c(QModbusDataUnit::Coils, 4, 1);
    c.setValue(0, 1);
    QCOMPARE(senden(cli_->sendWriteRequest(c, EinKen), nullptr, &code), QModbusDevice::ProtocolError);
    QCOMPARE(code, QModbusPdu::ServerDeviceBusy);
    QCOMPARE(mod_->wert(Kanal::A0), uint8_t(0x0F));
    QCOMPARE(sim_->ausgang(0), uint8_t(0x0F));
    QModbusDataUnit d;
    QCOMPARE(senden(cli_->sendReadRequest(QModbusDataUnit(QModbusDataUnit::InputRegisters, 0, 1), EinKen),
                    &d),
             QModbusDevice::NoError);
    QCOMPARE(d.value(0), quint16(0x33));

    // The fast capture takes the write and sends it on its own bus.
    mod_->freigeben();
    std::vector<std::pair<Kanal, uint8_t>> weg;
    mod_->ausUmleiten([&weg](Kanal k, uint8_t w) { weg.emplace_back(k, w); });
    QCOMPARE(senden(cli_->sendWriteRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 1, QList<quint16>{0xA5}),
                                           EinKen)),
             QModbusDevice::NoError);
    QCOMPARE(weg.size(), size_t(1));
    QCOMPARE(weg[0].first, Kanal::A1);
    QCOMPARE(weg[0].second, uint8_t(0xA5));
    QCOMPARE(mod_->wert(Kanal::A1), uint8_t(0xA5));
    QCOMPARE(sim_->ausgang(1), uint8_t(0));  // no output cycle of its own
    mod_->ausUmleiten({});
}

void TstModSer::portBelegt()
{
    KanMod zweit(*bus_);
    ModSer noch(zweit);
    QString fehler;
    QVERIFY(!noch.starten(QHostAddress::LocalHost, port_, &fehler));
    QVERIFY2(fehler.startsWith(QStringLiteral("Der Modbus-Server kann 127.0.0.1:%1 nicht öffnen: der Port ist "
                                              "schon belegt")
                                   .arg(port_)),
             qPrintable(fehler));
    QVERIFY(!noch.lauscht());
    QVERIFY(!noch.starten(QHostAddress(QStringLiteral("192.0.2.1")), 0, &fehler));
    QVERIFY2(fehler.contains(QStringLiteral("gehört zu keiner Netzwerkschnittstelle")), qPrintable(fehler));
}

void TstModSer::verbindungsGrenze()
{
    // 64 connections held; one more gets in in place of the connection
    // silent longest, and the client that polls keeps its connection and
    // its answers.
    std::vector<std::unique_ptr<QTcpSocket>> stumm;
    for (int i = 1; i < ModSer::VerMax; ++i) {
        stumm.push_back(std::make_unique<QTcpSocket>());
        stumm.back()->connectToHost(QHostAddress::LocalHost, port_);
        // One at a time, so the first is the one silent longest.
        QTRY_COMPARE(ser_->verbindungen(), i + 1);
    }
    QModbusDataUnit d;
    QCOMPARE(senden(cli_->sendReadRequest(QModbusDataUnit(QModbusDataUnit::Coils, 0, 16), EinKen), &d),
             QModbusDevice::NoError);
    QTcpSocket zuviel;
    zuviel.connectToHost(QHostAddress::LocalHost, port_);
    QTRY_COMPARE(stumm.front()->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(zuviel.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(ser_->verbindungen(), ModSer::VerMax);
    QCOMPARE(senden(cli_->sendReadRequest(QModbusDataUnit(QModbusDataUnit::Coils, 0, 16), EinKen), &d),
             QModbusDevice::NoError);
    stumm.clear();
    zuviel.abort();
    QTRY_COMPARE(ser_->verbindungen(), 1);
}

QTEST_GUILESS_MAIN(TstModSer)
#include "tst_modser.moc"

