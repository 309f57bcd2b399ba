// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Modbus/TCP Security: the register map of ModReg over TLS (MBAP frames
// inside the TLS stream), on QSslServer. Only TLS 1.2 or newer; the client
// must show a certificate that chains to the configured CA and holds a
// role in the extension 1.3.6.1.4.1.50316.802.1 (a UTF8String):
//
//   "Bediener"  reads and writes
//   "Leser"     reads only: every write function answers 01
//
// A certificate without a role, or with another one, is refused (the
// connection closes after the handshake): a CA often issues certificates
// for more than this device, and one not meant for it must not even read
// the plant's state.
//
// The bounds of the plain server hold here too: at most VerMax
// connections, handshakes counted; a handshake not done within HanMs is
// dropped; one read chunk and AusMax bytes of answers per connection; an
// incomplete frame waits TeiMs, answers not taken StaMs.
#include "remote/ModSer.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QSslSocket;
class QTimer;

inline constexpr quint16 ModTlsPort = 802;
inline constexpr char ModRolOid[] = "1.3.6.1.4.1.50316.802.1";

enum class ModRol : uint8_t { Keine, Leser, Bediener };

// The role a client certificate's extension value names (the value as Qt
// hands over an extension it does not know: the DER of the UTF8String).
ModRol ModRolLes(const QByteArray& der, QString* name = nullptr);
QString ModRolTex(ModRol r);

// The server's TLS setting from a directory with zertifikat.pem (the
// server's certificate, then its chain), schluessel.pem (its key, readable
// by the owner only) and ca.pem (the CA client certificates must chain to).
// Empty, with a German cause and remedy in *fehler, when a file is missing,
// unreadable, malformed or the key is readable by others.
std::optional<QSslConfiguration> ModTlsLes(const QString& verzeichnis, QString* fehler);

class ModTls : public ModDie {
    Q_OBJECT
public:
    static constexpr int VerMax = ModSer::VerMax;
    static constexpr int HanMs = 5000;
    static constexpr qint64 TeiMs = ModSer::TeiMs;
    static constexpr qint64 StaMs = ModSer::StaMs;
    static constexpr qsizetype AusMax = ModSer::AusMax;
    static constexpr int LesBlo = ModSer::LesBlo;

    ModTls(KanMod& mod, const QSslConfiguration& konf, QObject* parent = nullptr);
    ~ModTls() override;

    bool starten(const QHostAddress& adr, quint16 port, QString* fehler) override;
    void beenden() override;
    quint16 port() const override;
    void ablaufSet(ModAbl* abl) override { zug_->ablSet(abl); }
    void einheitSet(std::optional<uint8_t> einheit) override { einheit_ = einheit; }
    void waechterSet(KomWac* wae) override { zug_->waeSet(wae); wae_ = wae; }
    // Shorter limits, for tests.
    void fristenSet(int hanMs, qint64 teiMs, qint64 staMs);

    int verbindungen() const;  // handshakes included
    int handshakes() const { return int(hand_.size()); }

signals:
    // A client was refused after its handshake (no or an unknown role), or
    // its handshake failed; text says who and why, in German.
    void abgewiesen(const QString& text);

private:
    class Lauscher;
    struct Verb;

    void annehmen(QSslSocket* s);
    void lesen(Verb& v);
    void pruefen();
    void trennen(QSslSocket* s);

    KanMod& mod_;
    std::unique_ptr<ModKanZug> zug_;
    Lauscher* lau_;
    QTimer* uhr_;
    std::map<QSslSocket*, std::unique_ptr<Verb>> verb_;
    std::map<QSslSocket*, qint64> hand_;  // sockets in their handshake, since
    std::optional<uint8_t> einheit_;
    KomWac* wae_ = nullptr;
    quint64 verNr_ = 0;
    qint64 teiMs_ = TeiMs, staMs_ = StaMs;
};
