// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ModSer.h"

#include "modell/KanMod.h"
#include "modell/KomWac.h"
#include "modell/MonUhr.h"
#include "remote/ModRah.h"
#include "remote/ModReg.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

QString ZieTex(const QHostAddress& adr, quint16 port)
{
    return (adr.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2"))
        .arg(adr.toString())
        .arg(port);
}

}  // namespace

QString ModBinGru(const QTcpServer& lau, const QHostAddress& adr, quint16 port)
{
    QString grund;
    switch (lau.serverError()) {
    case QAbstractSocket::AddressInUseError:
        grund = QStringLiteral("der Port ist schon belegt (läuft das Programm ein zweites Mal oder ein "
                               "anderer Modbus-Server?). Abhilfe: einen anderen Port wählen, z. B. "
                               "--modbus=%1")
                    .arg(ZieTex(adr, quint16(port == 65535 ? 1503 : port + 1)));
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
    case QAbstractSocket::UnsupportedSocketOperationError:
        if (bool v4 = false; adr.protocol() == QAbstractSocket::IPv6Protocol && (adr.toIPv4Address(&v4), v4))
            grund = QStringLiteral("eine IPv4-Adresse in IPv6-Form (::ffff:…) lässt sich nicht binden. Abhilfe: die "
                                   "IPv4-Adresse ohne Klammern angeben, z. B. --modbus=%1")
                        .arg(ZieTex(QHostAddress(adr.toIPv4Address()), port));
        else if (adr.isLinkLocal())
            grund = QStringLiteral("eine link-lokale Adresse (fe80::…) braucht die Netzwerkschnittstelle, die das "
                                   "Programm nicht angeben kann. Abhilfe: eine andere Adresse der Schnittstelle "
                                   "(siehe „ip address“), [::] für alle oder [::1]");
        else
            grund = QStringLiteral("das System unterstützt diese Adresse nicht (ist IPv6 abgeschaltet?). Abhilfe: "
                                   "eine IPv4-Adresse wie 127.0.0.1 angeben");
        break;
    default:
        // Qt's own text is English; the system's reason is what there is.
        grund = QStringLiteral("Fehler des Systems (%1). Abhilfe: die Adresse und den Port prüfen, z. B. "
                               "--modbus=127.0.0.1:1502")
                    .arg(lau.errorString());
        break;
    }
    return QStringLiteral("Der Modbus-Server kann %1 nicht öffnen: %2.").arg(ZieTex(adr, port), grund);
}

// Hands each accepted socket to the server as a plain descriptor: the
// server reads and writes it itself, so it decides when to read, how much
// to hold and what a half-close means.
class ModSer::Lauscher : public QTcpServer {
public:
    explicit Lauscher(ModSer& ser) : QTcpServer(&ser), ser_(ser) {}

protected:
    void incomingConnection(qintptr fd) override { ser_.annehmen(int(fd)); }

private:
    ModSer& ser_;
};

ModSta ModKanZug::stand()
{
    ModSta s;
    s.e0 = mod_.wert(Kanal::E0);
    s.e1 = mod_.wert(Kanal::E1);
    s.a0 = mod_.wert(Kanal::A0);
    s.a1 = mod_.wert(Kanal::A1);
    s.einRate = ModRatReg(mod_.ein().zykProSek());
    s.ausRate = ModRatReg(mod_.aus().zykProSek());
    if (abl_) {
        s.proSch = abl_->schritt();
        s.proZus = abl_->zustand();
    }
    if (wae_) {
        s.waeMs = uint16_t(wae_->zeit());
        s.waeArt = uint16_t(wae_->art());
        s.waeZus = uint16_t(wae_->zustand());
        s.waeMoe = !wae_->sicher().leer();
    }
    return s;
}

void ModKanZug::waechterSet(std::optional<uint16_t> ms, std::optional<uint16_t> art)
{
    if (!wae_)
        return;
    if (art)
        wae_->artSet(*art ? KomWacArt::NurSchreiben : KomWacArt::Jede);
    if (ms)
        wae_->zeitSet(*ms);
}

void ModKanZug::gehoert(bool schreiben)
{
    if (wae_)
        wae_->anfrage(herr_, schreiben);
}

bool ModKanZug::belegt()
{
    return mod_.belegt();
}

void ModKanZug::einLes()
{
    mod_.einFernLes();
}

void ModKanZug::ausSet(bool a0, bool a1, const ModSta& neu)
{
    // Both in one output cycle: the module never shows half of the write.
    if (a0 && a1) {
        mod_.ausFernBeide(neu.a0, neu.a1);
        return;
    }
    if (a0)
        mod_.ausFernSet(Kanal::A0, neu.a0);
    if (a1)
        mod_.ausFernSet(Kanal::A1, neu.a1);
}

struct ModSer::Verb {
    int fd = -1;
    quint64 nr = 0;             // the master's identity for the watchdog
    QSocketNotifier* les = nullptr;
    QSocketNotifier* sch = nullptr;
    QByteArray ein;             // at most one incomplete frame, or frames waiting for room in aus
    QByteArray aus;             // answers the client has not taken yet
    qint64 zuletzt = 0;         // last data received
    qint64 teilSeit = -1;       // an incomplete frame waits since
    qint64 stauSeit = -1;       // answers have piled up beyond AusMax since
    bool eof = false;           // the client half-closed: answer what came, then close
};

ModSer::ModSer(KanMod& mod, QObject* parent)
    : ModDie(parent), mod_(mod), zug_(std::make_unique<ModKanZug>(mod)), lau_(new Lauscher(*this)),
      uhr_(new QTimer(this))
{
    uhr_->setInterval(250);
    connect(uhr_, &QTimer::timeout, this, &ModSer::pruefen);
}

ModSer::~ModSer()
{
    ModSer::beenden();
}

bool ModSer::starten(const QHostAddress& adr, quint16 port, QString* fehler)
{
    beenden();
    // Room for a burst of every connection allowed, and then some: beyond
    // the backlog a connect waits for the client's retransmission (1 s).
    lau_->setListenBacklogSize(2 * VerMax);
    if (!lau_->listen(adr, port)) {
        if (fehler)
            *fehler = ModBinGru(*lau_, adr, port);
        return false;
    }
    uhr_->start();
    return true;
}

void ModSer::beenden()
{
    uhr_->stop();
    lau_->close();
    while (!verb_.empty())
        trennen(verb_.begin()->first);
}

quint16 ModSer::port() const
{
    return lau_->serverPort();
}

bool ModSer::lauscht() const
{
    return lau_->isListening();
}

qsizetype ModSer::gepuffert() const
{
    qsizetype n = 0;
    for (const auto& [fd, v] : verb_)
        n += v->ein.size() + v->aus.size();
    return n;
}

void ModSer::waechterSet(KomWac* wae)
{
    wae_ = wae;
    zug_->waeSet(wae);
}

void ModSer::fristenSet(qint64 teiMs, qint64 staMs, qint64 stiMs)
{
    teiMs_ = teiMs;
    staMs_ = staMs;
    stiMs_ = stiMs;
}

void ModSer::annehmen(int fd)
{
    const qint64 jetzt = MonMs();
    if (int(verb_.size()) >= VerMax) {
        auto stil = verb_.begin();
        for (auto it = verb_.begin(); it != verb_.end(); ++it)
            if (it->second->zuletzt < stil->second->zuletzt)
                stil = it;
        if (jetzt - stil->second->zuletzt < stiMs_ && stiMs_ > 0) {
            ::close(fd);
            return;
        }
        trennen(stil->first);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int ein = 1;
    // Answers are small and go at once; Nagle would hold a pipelined one.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &ein, sizeof ein);

    auto v = std::make_unique<Verb>();
    v->fd = fd;
    v->nr = ++verNr_;
    v->zuletzt = jetzt;
    v->les = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read);
    v->sch = new QSocketNotifier(qintptr(fd), QSocketNotifier::Write);
    v->sch->setEnabled(false);
    connect(v->les, &QSocketNotifier::activated, this, [this, fd] {
        if (auto it = verb_.find(fd); it != verb_.end())
            lesen(*it->second);
    });
    connect(v->sch, &QSocketNotifier::activated, this, [this, fd] {
        if (auto it = verb_.find(fd); it != verb_.end())
            verarbeiten(*it->second);
    });
    verb_.emplace(fd, std::move(v));
}

void ModSer::lesen(Verb& v)
{
    char puffer[LesBlo];
    const ssize_t n = ::recv(v.fd, puffer, sizeof puffer, 0);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            trennen(v.fd);
        return;
    }
    if (n == 0)
        v.eof = true;
    else {
        v.ein.append(puffer, qsizetype(n));
        v.zuletzt = MonMs();
    }
    verarbeiten(v);
}

void ModSer::verarbeiten(Verb& v)
{
    const int fd = v.fd;
    bool weiter = false;
    zug_->herrSet(v.nr);
    do {
        const ModStrErg e = ModStrVer(v.ein, v.aus, *zug_, einheit_, AusMax);
        if (e.rahmen > 0)
            v.teilSeit = -1;
        senden(v);
        if (verb_.find(fd) == verb_.end())
            return;  // the client went away while we wrote
        if (e.kaputt) {
            trennen(fd);  // what came before the bad header has been sent as far as it would go
            return;
        }
        // Room again after frames had to wait: take them now, not at the
        // client's next byte, which may never come.
        weiter = e.voll && v.aus.size() < AusMax;
    } while (weiter);

    const qint64 jetzt = MonMs();
    const bool stau = v.aus.size() >= AusMax;
    v.stauSeit = stau ? (v.stauSeit < 0 ? jetzt : v.stauSeit) : -1;
    const bool ganz = ModRahPru(v.ein).art == ModRahArt::Ganz;
    if (v.ein.isEmpty() || ganz)
        v.teilSeit = -1;
    else if (v.teilSeit < 0)
        v.teilSeit = jetzt;
    if (v.eof && v.aus.isEmpty() && !ganz) {
        trennen(fd);  // all answered that will ever be complete
        return;
    }
    // A client whose answers pile up is not read from: TCP holds it back.
    v.les->setEnabled(!v.eof && !stau);
    v.sch->setEnabled(!v.aus.isEmpty());
}

void ModSer::senden(Verb& v)
{
    while (!v.aus.isEmpty()) {
        const ssize_t n = ::send(v.fd, v.aus.constData(), size_t(v.aus.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                trennen(v.fd);
            return;
        }
        v.aus.remove(0, qsizetype(n));
    }
}

void ModSer::pruefen()
{
    const qint64 jetzt = MonMs();
    std::vector<int> weg;
    for (const auto& [fd, v] : verb_)
        if ((v->teilSeit >= 0 && jetzt - v->teilSeit > teiMs_) || (v->stauSeit >= 0 && jetzt - v->stauSeit > staMs_))
            weg.push_back(fd);
    for (int fd : weg)
        trennen(fd);
}

void ModSer::trennen(int fd)
{
    const auto it = verb_.find(fd);
    if (it == verb_.end())
        return;
    Verb& v = *it->second;
    if (wae_)
        wae_->weg(v.nr);
    // The notifiers may be the sender of the signal being handled.
    v.les->setEnabled(false);
    v.sch->setEnabled(false);
    v.les->deleteLater();
    v.sch->deleteLater();
    ::close(fd);
    verb_.erase(it);
}
