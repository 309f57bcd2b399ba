// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Modbus TCP server: answers the register map of ModReg from the
// channel model, in the event loop of the thread that owns the server, as a
// user at the window would: a write switches the output indicators and,
// unless the output side runs automatically, runs one output cycle; a read
// of the inputs runs one input cycle first unless the input side runs
// automatically. While a wiring test owns the port, writes answer 06.
//
// The framing is its own (ModRah) and so is the connection handling, so no
// byte stream can hang, slow or fill the program: each connection holds at
// most one read chunk and AusMax bytes of answers, a client that stops
// reading its answers is not read from and then dropped, an incomplete
// frame waits at most TeiMs, and a client that half-closes still gets
// every answer. Modbus has no authentication: whoever reaches the port can
// switch the outputs.
#include "remote/ModReg.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class KanMod;
class KomWac;
class QTcpServer;
class QTimer;

// What the server sees of the sequence program runner, which the
// composition root hands in.
class ModAbl {
public:
    virtual ~ModAbl() = default;
    virtual bool befehl(uint16_t b) = 0;  // ModBefMin..ModBefMax; false when not carried out
    virtual bool befehlMoe(uint16_t b) = 0;  // befehl(b) would be carried out now
    virtual uint16_t schritt() = 0;       // current step, 0 when none
    virtual uint16_t zustand() = 0;       // as input register 5 reports it
};

// The register map's view of the channel model: what a remote read or
// write means (KanMod's ausFernSet, einFernLes, belegt).
class ModKanZug : public ModZug {
public:
    explicit ModKanZug(KanMod& mod) : mod_(mod) {}
    ModSta stand() override;
    bool belegt() override;
    void einLes() override;
    void ausSet(bool a0, bool a1, const ModSta& neu) override;
    bool befehl(uint16_t b) override { return abl_ && abl_->befehl(b); }
    bool befehlMoe(uint16_t b) override { return abl_ && abl_->befehlMoe(b); }
    void waechterSet(std::optional<uint16_t> ms, std::optional<uint16_t> art) override;
    void gehoert(bool schreiben) override;
    void ablSet(ModAbl* abl) { abl_ = abl; }
    void waeSet(KomWac* wae) { wae_ = wae; }
    // The connection whose requests are answered now (the watchdog's master).
    void herrSet(quint64 herr) { herr_ = herr; }

private:
    KanMod& mod_;
    ModAbl* abl_ = nullptr;
    KomWac* wae_ = nullptr;
    quint64 herr_ = 0;
};

// What the composition root sees of a Modbus server, plain or over TLS.
class ModDie : public QObject {
public:
    using QObject::QObject;
    // Listens on exactly adr:port (port 0: a free one, see port()). False,
    // with a German cause and remedy in *fehler, when it cannot be bound.
    virtual bool starten(const QHostAddress& adr, quint16 port, QString* fehler) = 0;
    // Closes every connection and stops listening.
    virtual void beenden() = 0;
    virtual quint16 port() const = 0;
    virtual void ablaufSet(ModAbl* abl) = 0;
    virtual void einheitSet(std::optional<uint8_t> einheit) = 0;
    virtual void waechterSet(KomWac* wae) = 0;
};

// Why a listening socket could not be opened, and what to do, in German.
QString ModBinGru(const QTcpServer& lau, const QHostAddress& adr, quint16 port);

class ModSer : public ModDie {
    Q_OBJECT
public:
    // Connections held at once. A further client always gets in: it
    // displaces the connection that has been silent longest (VerStiMs 0),
    // so neither forgotten connections nor 64 that send a frame now and then
    // lock out a client that connects per poll (mbpoll, many SCADA
    // drivers). A refusal would let a few quiet connections hold every
    // place; whoever is displaced is the one that said least lately, and a
    // polling client that loses its place connects again.
    static constexpr int VerMax = 64;
    static constexpr qint64 VerStiMs = 0;
    // An incomplete frame older than this drops its connection (trickling).
    static constexpr qint64 TeiMs = 3000;
    // Answers a client has not read: beyond AusMax its requests wait; if
    // they keep piling up for StaMs, it is dropped.
    static constexpr qsizetype AusMax = 16 * 1024;
    static constexpr qint64 StaMs = 10000;
    static constexpr int LesBlo = 4096;  // bytes read from a client at once

    explicit ModSer(KanMod& mod, QObject* parent = nullptr);
    ~ModSer() override;

    // Listens on exactly adr:port (port 0: a free one, see port()). False,
    // with a German cause and remedy in *fehler, when it cannot be bound.
    bool starten(const QHostAddress& adr, quint16 port, QString* fehler) override;
    // Closes every connection and stops listening.
    void beenden() override;
    quint16 port() const override;
    bool lauscht() const;

    // The sequence program behind holding register 2 and input registers 4
    // and 5; without one, commands answer 04 and both registers read 0.
    void ablaufSet(ModAbl* abl) override { zug_->ablSet(abl); }
    // The communication watchdog behind holding registers 3 and 4 and input
    // register 6, retriggered by the requests of the connection that armed
    // it; without one, the registers read 0 and turning it on answers 04.
    void waechterSet(KomWac* wae) override;
    // Only this unit id is answered; without one, every unit id (echoed).
    void einheitSet(std::optional<uint8_t> einheit) override { einheit_ = einheit; }
    // Shorter limits, for tests.
    void fristenSet(qint64 teiMs, qint64 staMs, qint64 stiMs);

    int verbindungen() const { return int(verb_.size()); }
    // Bytes held for all connections (requests not yet taken, answers not yet sent).
    qsizetype gepuffert() const;

private:
    class Lauscher;
    struct Verb;

    void annehmen(int fd);
    void lesen(Verb& v);
    void verarbeiten(Verb& v);
    void senden(Verb& v);
    void pruefen();
    void trennen(int fd);

    KanMod& mod_;
    std::unique_ptr<ModKanZug> zug_;
    Lauscher* lau_;
    QTimer* uhr_;
    std::map<int, std::unique_ptr<Verb>> verb_;
    std::optional<uint8_t> einheit_;
    KomWac* wae_ = nullptr;
    quint64 verNr_ = 0;  // numbers the connections: the watchdog's identity of a master
    qint64 teiMs_ = TeiMs, staMs_ = StaMs, stiMs_ = VerStiMs;
};
