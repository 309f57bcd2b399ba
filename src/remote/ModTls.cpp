// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ModTls.h"

#include "modell/KomWac.h"
#include "modell/MonUhr.h"
#include "remote/ModRah.h"

#include <QFile>
#include <QFileInfo>
#include <QSslCertificateExtension>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

// Serves the Modbus register map over mutually authenticated TLS, with write access decided by a
// role in the client's certificate. ModTlsLes turns a directory of PEM files into the
// configuration the constructor takes. A new socket waits in hand_ during its handshake; annehmen
// then reads its role and either rejects it or moves it to verb_, where lesen feeds its bytes to
// ModStrVer through a RolZug. These RolZugs share one ModKanZug, so lesen names the current master
// before requests are answered. Established connections end in trennen, and a timer drops those
// that stall.
ModRol ModRolLes(const QByteArray& der, QString* name)
{
    // UTF8String: tag 12, a length of one byte (or 0x81 and one byte), the text.
    if (der.size() < 2 || uint8_t(der[0]) != 0x0C)
        return ModRol::Keine;
    // Short form: the length byte is the length itself. 0C 05 followed by the five letters of
    // "Leser" gives lae 5 and pos 2, so the total must be 7 bytes.
    int lae = uint8_t(der[1]), pos = 2;
    if (lae == 0x81 && der.size() >= 3) {
        lae = uint8_t(der[2]);
        pos = 3;
    } else if (lae >= 0x80) {
        return ModRol::Keine;
    }
    // An exact match is required, so a truncated value and one with trailing bytes both count as
    // no role.
    if (der.size() != pos + lae)
        return ModRol::Keine;
    const QByteArray roh = der.mid(pos);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(roh);
    if (utf8.hasError())
        return ModRol::Keine;
    // The name is handed out before it is matched, so the caller can quote an unknown role. For
    // malformed input it stays untouched, which annehmen reports as no role at all.
    if (name)
        *name = text;
    if (text == QLatin1String("Bediener"))
        return ModRol::Bediener;
    if (text == QLatin1String("Leser"))
        return ModRol::Leser;
    return ModRol::Keine;
}

QString ModRolTex(ModRol r)
{
    switch (r) {
    case ModRol::Bediener: return QStringLiteral("Bediener (lesen und schreiben)");
    case ModRol::Leser: return QStringLiteral("Leser (nur lesen)");
    case ModRol::Keine: break;
    }
    return QStringLiteral("keine bekannte Rolle");
}

std::optional<QSslConfiguration> ModTlsLes(const QString& verz, QString* fehler)
{
    // Returns nullopt, so a failed check can report its cause and leave the function in one
    // statement; fehler may be null.
    const auto feh = [fehler](const QString& t) {
        if (fehler)
            *fehler = QStringLiteral("--modbus-tls: ") + t;
        return std::nullopt;
    };
    const QString zert = verz + QStringLiteral("/zertifikat.pem"), schl = verz + QStringLiteral("/schluessel.pem"),
                  ca = verz + QStringLiteral("/ca.pem");
    for (const QString& d : {zert, schl, ca})
        if (!QFileInfo(d).isFile())
            return feh(QStringLiteral("„%1“ fehlt. Das Verzeichnis braucht zertifikat.pem (das Zertifikat des "
                                      "Servers), schluessel.pem (sein Schlüssel) und ca.pem (die "
                                      "Zertifizierungsstelle der Clients).")
                           .arg(d));
    // Only the read and write bits for others are tested; group access is accepted.
    struct stat st = {};
    if (::stat(QFile::encodeName(schl).constData(), &st) != 0 || (st.st_mode & (S_IROTH | S_IWOTH)))
        return feh(QStringLiteral("„%1“ ist für jeden Benutzer lesbar; ein Schlüssel, den jeder lesen kann, "
                                  "schützt nichts. Abhilfe: chmod 600 %1 (und einen neuen Schlüssel, falls "
                                  "andere ihn schon lesen konnten).")
                       .arg(schl));
    QFile k(schl);
    if (!k.open(QIODevice::ReadOnly))
        return feh(QStringLiteral("„%1“ lässt sich nicht lesen: %2.").arg(schl, k.errorString()));
    const QByteArray kText = k.read(1024 * 1024);
    // QSslKey has to be told the algorithm and is null when the PEM does not fit it, so RSA is
    // tried first and EC second. No passphrase is passed, so an encrypted key ends in the error
    // below.
    QSslKey key(kText, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(kText, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        return feh(QStringLiteral("„%1“ enthält keinen unverschlüsselten privaten Schlüssel (RSA oder EC, PEM).")
                       .arg(schl));
    const QList<QSslCertificate> kette = QSslCertificate::fromPath(zert, QSsl::Pem);
    if (kette.isEmpty() || kette.first().isNull())
        return feh(QStringLiteral("„%1“ enthält kein Zertifikat (PEM).").arg(zert));
    const QList<QSslCertificate> cas = QSslCertificate::fromPath(ca, QSsl::Pem);
    if (cas.isEmpty())
        return feh(QStringLiteral("„%1“ enthält kein Zertifikat einer Zertifizierungsstelle (PEM).").arg(ca));
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    // The server's own certificate must come first in the file, with any intermediates after it.
    c.setLocalCertificateChain(kette);
    c.setPrivateKey(key);
    // Only this CA: the system's would let any public certificate in.
    c.setCaCertificates(cas);
    // On the server side Qt's default only asks for a client certificate; VerifyPeer makes the
    // handshake fail without a valid one. annehmen relies on this when it takes the role from the
    // certificate.
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    c.setProtocol(QSsl::TlsV1_2OrLater);
    return c;
}

namespace {

// The register map as a peer of a role sees it.
class RolZug final : public ModZug {
public:
    // The calls pass through unchanged to the shared ModKanZug; only darfSchreiben is answered
    // here, from the role fixed when the connection was accepted.
    RolZug(ModKanZug& z, bool schreiben) : z_(z), schreiben_(schreiben) {}
    ModSta stand() override { return z_.stand(); }
    bool belegt() override { return z_.belegt(); }
    void einLes() override { z_.einLes(); }
    void ausSet(bool a0, bool a1, const ModSta& neu) override { z_.ausSet(a0, a1, neu); }
    bool befehl(uint16_t b) override { return z_.befehl(b); }
    bool befehlMoe(uint16_t b) override { return z_.befehlMoe(b); }
    void waechterSet(std::optional<uint16_t> ms, std::optional<uint16_t> art) override { z_.waechterSet(ms, art); }
    void gehoert(bool s) override { z_.gehoert(s); }
    bool darfSchreiben() override { return schreiben_; }

private:
    ModKanZug& z_;
    bool schreiben_;
};

}  // namespace

// State of one connection past its handshake. Answers are not buffered here, because the socket
// queues them itself. In teilSeit and stauSeit, -1 means that nothing is waiting.
struct ModTls::Verb {
    QSslSocket* s = nullptr;
    // Identifies this master to the watchdog; taken from a running counter, so a later connection
    // does not inherit it.
    quint64 nr = 0;
    std::unique_ptr<RolZug> zug;
    QByteArray ein;
    qint64 zuletzt = 0;
    qint64 teilSeit = -1;
    qint64 stauSeit = -1;
};

class ModTls::Lauscher : public QSslServer {
public:
    explicit Lauscher(ModTls& ser) : QSslServer(&ser), ser_(ser) {}

protected:
    void incomingConnection(qintptr fd) override
    {
        if (ser_.verbindungen() >= ModTls::VerMax) {
            // As on the plain port, the newcomer gets in, in place of the
            // connection silent longest or the handshake waiting longest, so
            // clients that never finish their handshake lock nobody out.
            QSslSocket* alt = nullptr;
            qint64 seit = 0;
            // Tells which map the oldest socket came from, since the two are torn down
            // differently. On equal times the established connection is chosen, because the
            // comparison is strict.
            bool hand = false;
            for (const auto& [s, v] : ser_.verb_)
                if (!alt || v->zuletzt < seit) {
                    alt = s;
                    seit = v->zuletzt;
                }
            for (const auto& [s, t] : ser_.hand_)
                if (!alt || t < seit) {
                    alt = s;
                    seit = t;
                    hand = true;
                }
            if (!alt) {
                ::close(int(fd));
                return;
            }
            if (hand) {
                // Erased before abort, so an error signalled by the abort finds no entry and is
                // not reported as a rejected client.
                ser_.hand_.erase(alt);
                alt->abort();
                alt->deleteLater();
            } else {
                ser_.trennen(alt);
            }
        }
        QSslServer::incomingConnection(fd);
        // The socket it made (its newest child) counts from now: the server
        // starts the handshake only once the client has sent something.
        for (QSslSocket* s : findChildren<QSslSocket*>(Qt::FindDirectChildrenOnly))
            if (ser_.hand_.count(s) == 0) {
                ser_.hand_[s] = MonMs();
                // Qt may delete a socket by itself during the handshake; without this its dangling
                // pointer would stay in hand_ and count against VerMax.
                connect(s, &QObject::destroyed, &ser_, [this, s] { ser_.hand_.erase(s); });
            }
    }

private:
    ModTls& ser_;
};

ModTls::ModTls(KanMod& mod, const QSslConfiguration& konf, QObject* parent)
    : ModDie(parent), mod_(mod), zug_(std::make_unique<ModKanZug>(mod)), lau_(new Lauscher(*this)),
      uhr_(new QTimer(this))
{
    lau_->setSslConfiguration(konf);
    lau_->setHandshakeTimeout(HanMs);
    // Qt counts sockets in their handshake as pending and stops accepting at
    // this bound; the connection limit above it is ours.
    lau_->setMaxPendingConnections(2 * VerMax);
    uhr_->setInterval(250);
    connect(uhr_, &QTimer::timeout, this, &ModTls::pruefen);
    connect(lau_, &QSslServer::errorOccurred, this, [this](QSslSocket* s, QAbstractSocket::SocketError) {
        // Sockets already displaced or already accepted are no longer in hand_, and their errors
        // are not reported as rejections.
        if (hand_.count(s) == 0)
            return;
        emit abgewiesen(QStringLiteral("TLS-Verbindung von %1 abgewiesen: %2")
                            .arg(s->peerAddress().toString(), s->errorString()));
        hand_.erase(s);
        s->abort();
        s->deleteLater();
    });
    connect(lau_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal can stand for several finished handshakes, so the queue is emptied.
        while (lau_->hasPendingConnections())
            if (auto* s = qobject_cast<QSslSocket*>(lau_->nextPendingConnection()))
                annehmen(s);
    });
}

ModTls::~ModTls()
{
    ModTls::beenden();
}

bool ModTls::starten(const QHostAddress& adr, quint16 port, QString* fehler)
{
    beenden();
    lau_->setListenBacklogSize(2 * VerMax);
    if (!lau_->listen(adr, port)) {
        if (fehler)
            *fehler = ModBinGru(*lau_, adr, port);
        return false;
    }
    uhr_->start();
    return true;
}

void ModTls::beenden()
{
    uhr_->stop();
    lau_->close();
    // trennen erases the entry it is given, so the loop takes the first one until none is left.
    while (!verb_.empty())
        trennen(verb_.begin()->first);
    for (const auto& [s, seit] : hand_) {
        // Cuts the destroyed handler first, so that it cannot erase from hand_ while this loop
        // walks it.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    hand_.clear();
}

quint16 ModTls::port() const
{
    return lau_->serverPort();
}

void ModTls::fristenSet(int hanMs, qint64 teiMs, qint64 staMs)
{
    // pruefen derives its own handshake limit from this value, so both move together.
    lau_->setHandshakeTimeout(hanMs);
    teiMs_ = teiMs;
    staMs_ = staMs;
}

int ModTls::verbindungen() const
{
    return int(verb_.size() + hand_.size());
}

void ModTls::annehmen(QSslSocket* s)
{
    // From here the socket no longer counts as a handshake. The new parent also takes it out of
    // the listener's children, which incomingConnection searches for new sockets.
    hand_.erase(s);
    s->setParent(this);
    QString name;
    ModRol rol = ModRol::Keine;
    // If the extension occurs more than once, the last one decides.
    for (const QSslCertificateExtension& e : s->peerCertificate().extensions())
        if (e.oid() == QLatin1String(ModRolOid))
            rol = ModRolLes(e.value().toByteArray(), &name);
    if (rol == ModRol::Keine) {
        const QStringList cn = s->peerCertificate().subjectInfo(QSslCertificate::CommonName);
        emit abgewiesen(QStringLiteral("TLS-Client %1 (%2) abgewiesen: %3 im Zertifikat.")
                            .arg(s->peerAddress().toString(), cn.isEmpty() ? QStringLiteral("ohne Namen") : cn.first(),
                                 name.isEmpty() ? QStringLiteral("keine Rolle")
                                                : QStringLiteral("die unbekannte Rolle „%1“").arg(name)));
        s->disconnectFromHost();
        s->deleteLater();
        return;
    }
    // Bounds what Qt reads ahead for this client; once the buffer is full, TCP slows the sender.
    s->setReadBufferSize(LesBlo);
    auto v = std::make_unique<Verb>();
    v->s = s;
    v->nr = ++verNr_;
    v->zug = std::make_unique<RolZug>(*zug_, rol == ModRol::Bediener);
    v->zuletzt = MonMs();
    // Looked up by socket instead of capturing the Verb, which trennen may have destroyed by the
    // time the signal arrives.
    connect(s, &QIODevice::readyRead, this, [this, s] {
        if (auto it = verb_.find(s); it != verb_.end())
            lesen(*it->second);
    });
    // Sent bytes make room for answers, so requests that were held back are taken up now, without
    // waiting for the client to send more.
    connect(s, &QIODevice::bytesWritten, this, [this, s] {
        if (auto it = verb_.find(s); it != verb_.end())
            lesen(*it->second);
    });
    connect(s, &QAbstractSocket::disconnected, this, [this, s] { trennen(s); });
    // The Verb lives on the heap, so this reference stays valid when the pointer moves into the
    // map.
    Verb& ref = *v;
    verb_.emplace(s, std::move(v));
    lesen(ref);  // what came with the handshake
}

void ModTls::lesen(Verb& v)
{
    QSslSocket* s = v.s;
    // Must precede ModStrVer: the shared ModKanZug reports requests to the watchdog under the
    // number set last, which may be another connection's.
    zug_->herrSet(v.nr);
    const qint64 jetzt = MonMs();
    while (true) {
        // Counts both the plain bytes not yet encrypted and the encrypted ones not yet sent, so
        // the limit covers the whole backlog.
        const qsizetype frei = AusMax - qsizetype(s->encryptedBytesToWrite() + s->bytesToWrite());
        if (frei <= 0) {
            if (v.stauSeit < 0)
                v.stauSeit = jetzt;
            return;  // not read from: TCP holds the client back
        }
        v.stauSeit = -1;
        if (v.ein.size() < LesBlo && s->bytesAvailable() > 0) {
            v.ein.append(s->read(LesBlo - v.ein.size()));
            v.zuletzt = jetzt;
        }
        QByteArray aus;
        const ModStrErg e = ModStrVer(v.ein, aus, *v.zug, einheit_, frei);
        if (!aus.isEmpty())
            s->write(aus);
        if (e.kaputt) {
            s->disconnectFromHost();  // what was answered still goes out
            // Destroys v, so nothing may touch it afterwards.
            trennen(s);
            return;
        }
        // A complete frame still in ein is waiting for room, not for the client, so it does not
        // start the clock for incomplete frames. That clock is set once; further single bytes do
        // not restart it.
        const bool ganz = ModRahPru(v.ein).art == ModRahArt::Ganz;
        if (v.ein.isEmpty() || ganz)
            v.teilSeit = -1;
        else if (v.teilSeit < 0)
            v.teilSeit = jetzt;
        // Another pass only pays off while a whole frame is left or more bytes can be fetched. If
        // the room has run out, the check at the top ends the loop and notes the backlog.
        if (!(ganz || (s->bytesAvailable() > 0 && v.ein.size() < LesBlo)))
            return;
    }
}

void ModTls::pruefen()
{
    const qint64 jetzt = MonMs();
    // Collected first, because trennen erases from verb_ and would invalidate the iteration.
    std::vector<QSslSocket*> weg;
    for (const auto& [s, v] : verb_)
        if ((v->teilSeit >= 0 && jetzt - v->teilSeit > teiMs_) || (v->stauSeit >= 0 && jetzt - v->stauSeit > staMs_))
            weg.push_back(s);
    for (QSslSocket* s : weg)
        trennen(s);
    // The server's own handshake time limit, and this one in case a socket
    // slipped past it.
    std::vector<QSslSocket*> alt;
    // The extra second lets the server's own limit act first: with a timeout of 500 ms, a socket
    // is dropped here once it is older than 1500 ms.
    for (const auto& [s, seit] : hand_)
        if (jetzt - seit > lau_->handshakeTimeout() + 1000)
            alt.push_back(s);
    for (QSslSocket* s : alt) {
        hand_.erase(s);
        s->abort();
        s->deleteLater();
    }
}

void ModTls::trennen(QSslSocket* s)
{
    const auto it = verb_.find(s);
    // A second call for the same socket does nothing, so callers need not know whether a signal
    // has already removed it.
    if (it == verb_.end())
        return;
    if (wae_)
        wae_->weg(it->second->nr);
    // Before disconnectFromHost, which may emit disconnected at once and would call this method
    // again.
    s->disconnect(this);
    if (s->state() != QAbstractSocket::UnconnectedState)
        s->disconnectFromHost();
    // Deferred, because the socket may be the sender of the signal being handled.
    s->deleteLater();
    verb_.erase(it);
}
