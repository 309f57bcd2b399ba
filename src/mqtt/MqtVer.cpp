// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/MqtVer.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <openssl/ssl.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// libmosquitto keeps global state (OpenSSL among it): set up once per process.
void BibEin()
{
    static const bool ein = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)ein;
}

}  // namespace

MqtVer::MqtVer(const MqtZie& ziel, const QString& kenn, QObject* parent)
    : QObject(parent), ziel_(ziel), kenn_(kenn.toUtf8()), host_(ziel.host.toUtf8())
{
    BibEin();
    // A clean session: the states are published anew at every login, and
    // nothing queued for an old connection is replayed at the module.
    // NULL for an id libmosquitto refuses (einrichten() says so).
    m_ = mosquitto_new(kenn_.constData(), true, this);
    if (m_) {
        mosquitto_connect_callback_set(m_, &MqtVer::beiVerbindung);
        mosquitto_disconnect_callback_set(m_, &MqtVer::beiTrennung);
        mosquitto_message_callback_set(m_, &MqtVer::beiNachricht);
        mosquitto_publish_callback_set(m_, &MqtVer::beiVeroeffentlicht);
        mosquitto_log_callback_set(m_, &MqtVer::beiLog);
        mosquitto_int_option(m_, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_int_option(m_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    }

    pflege_ = new QTimer(this);
    pflege_->setInterval(1000);
    connect(pflege_, &QTimer::timeout, this, &MqtVer::pflegen);
    wieder_ = new QTimer(this);
    wieder_->setSingleShot(true);
    connect(wieder_, &QTimer::timeout, this, &MqtVer::versuchen);
    antwort_ = new QTimer(this);
    antwort_->setSingleShot(true);
    antwort_->setInterval(AntMaxMs);
    connect(antwort_, &QTimer::timeout, this, [this] {
        abbrechen(QStringLiteral("der Broker nimmt die Verbindung an, antwortet aber nicht auf die Anmeldung"));
    });
}

MqtVer::~MqtVer()
{
    socketLoesen();
    if (m_) {
        mosquitto_disconnect(m_);
        mosquitto_destroy(m_);
    }
}

bool MqtVer::einrichten(MqtZug& zug, std::unique_ptr<MqtTls> tls, const QByteArray& willTop,
                        const QByteArray& willNutz, QString* fehler)
{
    if (!m_) {
        zug.passwort.fill('\0');
        *fehler = QStringLiteral("MQTT: libmosquitto nimmt die Kennung „%1“ nicht an.").arg(QString::fromUtf8(kenn_));
        return false;
    }
    if (!zug.leer()) {
        const QByteArray b = zug.benutzer.toUtf8();
        zug.passwort.append('\0');  // a C string for libmosquitto, which copies it
        const int rc = mosquitto_username_pw_set(m_, b.constData(), zug.passwort.size() > 1 ? zug.passwort.constData()
                                                                                            : nullptr);
        zug.passwort.fill('\0');
        zug.passwort.clear();
        if (rc != MOSQ_ERR_SUCCESS) {
            *fehler = QStringLiteral("MQTT: Benutzer und Passwort lassen sich nicht setzen (%1).")
                          .arg(QString::fromUtf8(mosquitto_strerror(rc)));
            return false;
        }
    }
    if (mosquitto_will_set(m_, willTop.constData(), int(willNutz.size()), willNutz.constData(), 1, true)
        != MOSQ_ERR_SUCCESS) {
        *fehler = QStringLiteral("MQTT: der letzte Wille lässt sich nicht setzen.");
        return false;
    }
    if (!ziel_.tls)
        return true;
    if (!tls) {
        *fehler = QStringLiteral("MQTT: für mqtts:// fehlt die TLS-Einrichtung.");
        return false;
    }
    tls_ = std::move(tls);
    // Our own context as it is: libmosquitto adds nothing to it and keeps
    // it for every reconnect.
    mosquitto_int_option(m_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    const int rc = mosquitto_void_option(m_, MOSQ_OPT_SSL_CTX, tls_->kontext());
    if (rc != MOSQ_ERR_SUCCESS) {
        *fehler = QStringLiteral("MQTT: TLS lässt sich nicht einrichten (%1).")
                      .arg(QString::fromUtf8(mosquitto_strerror(rc)));
        return false;
    }
    return true;
}

void MqtVer::starten()
{
    if (m_ && zustand_ == Zustand::Aus)
        versuchen();
}

void MqtVer::versuchen()
{
    if (std::exchange(verAbgelehnt_, false) && v5_) {
        // An MQTT 3.1.1 broker (Azure IoT Hub, RabbitMQ before 3.13, old
        // Mosquitto): the next try speaks its version.
        v5_ = false;
        mosquitto_int_option(m_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        emit meldung(QStringLiteral("MQTT: %1 kennt MQTT 5 nicht; das Programm verbindet mit MQTT 3.1.1. Befehle "
                                    "mit Retain-Flag erkennt es dann nur, wenn der Broker sie aus seinem Speicher "
                                    "ausliefert (bei der Anmeldung), nicht im laufenden Betrieb.")
                         .arg(MqtZieTex(ziel_)));
    }
    zustand_ = Zustand::Verbindet;
    tlsLog_.clear();
    abwGrund_.clear();
    trennGrund_.clear();
    if (tls_)
        tls_->neu();
    if (QHostAddress ip; ip.setAddress(ziel_.host)) {
        verbinden();
        return;
    }
    // libmosquitto resolves a name synchronously. It is asked off the event
    // loop first, so a resolver that does not answer, or a name that does not
    // exist, never holds up the program; with the answer known, the lookup
    // inside libmosquitto returns at once.
    suche_ = QHostInfo::lookupHost(ziel_.host, this, [this](const QHostInfo& info) {
        suche_ = -1;
        if (zustand_ != Zustand::Verbindet)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            abbrechen(QStringLiteral("der Rechnername „%1“ lässt sich nicht auflösen").arg(ziel_.host));
        else
            verbinden();
    });
}

void MqtVer::verbinden()
{
    // Non-blocking: the TCP connect and the TLS handshake go on in lesen()
    // and schreiben().
    const int rc = mosquitto_connect_async(m_, host_.constData(), ziel_.port, HalSek);
    if (rc != MOSQ_ERR_SUCCESS) {
        abbrechen(fehlerTex(rc));
        return;
    }
    const int fd = mosquitto_socket(m_);
    if (fd < 0) {
        abbrechen(QStringLiteral("kein Socket"));
        return;
    }
    lesN_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(lesN_, &QSocketNotifier::activated, this, &MqtVer::lesen);
    schN_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(schN_, &QSocketNotifier::activated, this, &MqtVer::schreiben);
    schreibWunsch();
    pflege_->start();
    antwort_->start();
}

void MqtVer::socketLoesen()
{
    delete lesN_;
    lesN_ = nullptr;
    delete schN_;
    schN_ = nullptr;
    pflege_->stop();
    antwort_->stop();
}

void MqtVer::schreibWunsch()
{
    if (schN_)
        schN_->setEnabled(mosquitto_want_write(m_));
}

void MqtVer::lesen()
{
    // Up to a bounded number of packets per wake-up, so a flood of commands
    // is taken in batches without starving the rest of the event loop; the
    // socket stops when it has nothing more (EAGAIN). TLS may hold
    // decrypted bytes that the socket no longer signals.
    int rc = MOSQ_ERR_SUCCESS;
    for (int i = 0; i < 64 && rc == MOSQ_ERR_SUCCESS && lesN_; ++i) {
        errno = 0;
        rc = mosquitto_loop_read(m_, 1);
        auto* ssl = static_cast<SSL*>(mosquitto_ssl_get(m_));
        const bool mehr = ssl ? SSL_pending(ssl) > 0 : errno != EAGAIN && errno != EWOULDBLOCK;
        if (!mehr)
            break;
    }
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(m_) < 0) {
        abbrechen(trennGrund_.isEmpty() ? fehlerTex(rc) : trennGrund_);
        return;
    }
    // Acknowledged at once, not after the kernel's delayed-ACK wait: a
    // broker that sends with Nagle (mosquitto's default) holds the next
    // command back until it has the ACK for the last message, up to 40 ms
    // while another client's messages keep coming. Linux resets the flag,
    // so it is set again after every read.
    const int ja = 1;
    setsockopt(mosquitto_socket(m_), IPPROTO_TCP, TCP_QUICKACK, &ja, sizeof ja);
    schreibWunsch();
}

void MqtVer::schreiben()
{
    const int rc = mosquitto_loop_write(m_, 1);
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(m_) < 0) {
        abbrechen(trennGrund_.isEmpty() ? fehlerTex(rc) : trennGrund_);
        return;
    }
    schreibWunsch();
}

void MqtVer::pflegen()
{
    const int rc = mosquitto_loop_misc(m_);
    if (rc != MOSQ_ERR_SUCCESS && zustand_ != Zustand::Pause) {
        abbrechen(rc == MOSQ_ERR_NO_CONN ? QStringLiteral("der Broker antwortet nicht mehr") : fehlerTex(rc));
        return;
    }
    schreibWunsch();
}

bool MqtVer::senden(const QByteArray& topic, const QByteArray& nutz, int qos, bool retain)
{
    if (zustand_ != Zustand::Verbunden || !m_)
        return false;
    const int rc = mosquitto_publish(m_, nullptr, topic.constData(), int(nutz.size()), nutz.constData(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS)
        return false;
    ++ausstehend_;
    schreibWunsch();
    return true;
}

bool MqtVer::abonnieren(const QByteArray& muster, int qos)
{
    if (zustand_ != Zustand::Verbunden || !m_)
        return false;
    // The retain flag as the sender set it: a command left stored on the
    // broker is known as one however it arrives.
    const bool ok = (v5_ ? mosquitto_subscribe_v5(m_, nullptr, muster.constData(), qos,
                                                  MQTT_SUB_OPT_RETAIN_AS_PUBLISHED, nullptr)
                         : mosquitto_subscribe(m_, nullptr, muster.constData(), qos))
                    == MOSQ_ERR_SUCCESS;
    schreibWunsch();
    return ok;
}

void MqtVer::doppelt(bool ja, const QString& warum)
{
    doppelt_ = ja;
    doppeltGrund_ = warum;
    if (!ja)
        uebPauseMs_ = UebMinMs;
}

void MqtVer::beenden()
{
    wieder_->stop();
    if (!m_)
        return;
    if (suche_ >= 0) {
        QHostInfo::abortHostLookup(suche_);
        suche_ = -1;
    }
    if (zustand_ == Zustand::Verbunden) {
        // Whatever fits into the socket now goes; the rest is dropped.
        for (int i = 0; i < 256 && mosquitto_want_write(m_); ++i)
            if (mosquitto_loop_write(m_, 1) != MOSQ_ERR_SUCCESS)
                break;
    }
    socketLoesen();
    zustand_ = Zustand::Aus;
    if (m_)
        mosquitto_disconnect(m_);
}

void MqtVer::abbrechen(const QString& grund)
{
    if (zustand_ == Zustand::Pause || zustand_ == Zustand::Aus)
        return;
    if (suche_ >= 0) {
        QHostInfo::abortHostLookup(suche_);
        suche_ = -1;
    }
    const bool war = zustand_ == Zustand::Verbunden;
    socketLoesen();
    zustand_ = Zustand::Pause;
    ausstehend_ = 0;
    if (m_)
        mosquitto_disconnect(m_);  // closes the socket; a no-op when it is gone
    if (war) {
        pauseMs_ = PauMinMs;
        emit getrenntMel(grund);
    }
    // Taken over: a long pause, so two programs with one name do not knock
    // each other off; it grows while it happens again.
    int pause = pauseMs_;
    QString warum = grund;
    if (doppelt_ && war && !uebernommen_) {
        uebernommen_ = true;
        warum += QStringLiteral(" (") + doppeltGrund_ + u')';
    }
    if (std::exchange(uebernommen_, false)) {
        pause = uebPauseMs_;
        uebPauseMs_ = std::min(uebPauseMs_ * 2, UebMaxMs);
    } else {
        pauseMs_ = std::min(pauseMs_ * 2, PauMaxMs);
    }
    melden(QStringLiteral("MQTT: %1 %2: %3. Neuer Versuch in %4 s.")
               .arg(war ? QStringLiteral("Verbindung zu") : QStringLiteral("keine Verbindung zu"),
                    MqtZieTex(ziel_), warum, QString::number(double(pause) / 1000.0, 'f', pause % 1000 ? 1 : 0)));
    // Spread so that a fleet does not come back in step.
    const int streu = int(QRandomGenerator::global()->bounded(pause / 5 + 1));
    wieder_->start(pause + streu);
}

void MqtVer::melden(const QString& text)
{
    // The same cause again and again is said once.
    const QString ohneZeit = text.section(QStringLiteral(" Neuer Versuch"), 0, 0);
    if (ohneZeit == letzteMel_)
        return;
    letzteMel_ = ohneZeit;
    emit meldung(text);
}

QString MqtVer::tlsTex() const
{
    if (!tls_)
        return {};
    if (const QString p = tls_->pruefTex(); !p.isEmpty())
        return p;
    const QString log = tlsLog_.join(u'\n');
    const auto hat = [&](const char* t) { return log.contains(QLatin1String(t), Qt::CaseInsensitive); };
    if (hat("certificate required") || (!tls_->mitZertifikat() && hat("handshake failure")))
        return tls_->mitZertifikat()
                   ? QStringLiteral("TLS: der Broker verlangt ein Client-Zertifikat und nimmt dieses nicht an")
                   : QStringLiteral("TLS: der Broker verlangt ein Client-Zertifikat (Abhilfe: --mqtt-zertifikat=DATEI "
                                    "und --mqtt-schluessel=DATEI)");
    if (tls_->mitZertifikat()
        && (hat("unknown ca") || hat("bad certificate") || hat("certificate unknown") || hat("certificate expired")
            || hat("certificate revoked") || hat("handshake failure") || hat("decrypt error")))
        return QStringLiteral("TLS: der Broker erkennt das Client-Zertifikat nicht an (nicht von einer Stelle "
                              "unterschrieben, der er traut, abgelaufen oder widerrufen)");
    if (hat("wrong version number") || hat("packet length too long") || hat("unexpected eof")
        || hat("record layer failure"))
        return QStringLiteral("TLS: der Broker spricht auf Port %1 kein TLS (Abhilfe: mqtt:// statt mqtts:// "
                              "oder den TLS-Port des Brokers angeben)")
            .arg(ziel_.port);
    if (hat("protocol version") || hat("no protocols available"))
        return QStringLiteral("TLS: der Broker bietet keine TLS-Version ab 1.2 an");
    if (!log.isEmpty())
        return QStringLiteral("TLS: die verschlüsselte Verbindung scheitert (OpenSSL: %1)")
            .arg(tlsLog_.constLast().section(QLatin1String("error:"), 1).section(u':', 3));
    return {};
}

QString MqtVer::fehlerTex(int rc) const
{
    // Whatever libmosquitto calls it (a TLS error, EPROTO, a lost
    // connection), a cause the TLS library gave during this try comes first.
    if (zustand_ != Zustand::Verbunden)
        if (const QString t = tlsTex(); !t.isEmpty())
            return t;
    switch (rc) {
    case MOSQ_ERR_ERRNO: {
        const int e = errno;
        if (e == ECONNREFUSED)
            return QStringLiteral("der Rechner nimmt auf Port %1 keine Verbindung an (läuft dort ein Broker?)")
                .arg(ziel_.port);
        if (e == 0 || e == ECONNRESET || e == EPIPE)
            return QStringLiteral("die Verbindung wurde getrennt");
        if (e == ETIMEDOUT)
            return QStringLiteral("der Rechner antwortet nicht (Zeitüberschreitung)");
        if (e == EHOSTUNREACH || e == ENETUNREACH)
            return QStringLiteral("der Rechner ist über das Netz nicht erreichbar");
        if (e == EPROTO)
            return QStringLiteral("Protokollfehler der verschlüsselten Verbindung");
        return QStringLiteral("Systemfehler %1 (%2)").arg(e).arg(QString::fromLocal8Bit(std::strerror(e)));
    }
    case MOSQ_ERR_EAI:
        return QStringLiteral("der Rechnername „%1“ lässt sich nicht auflösen").arg(ziel_.host);
    case MOSQ_ERR_TLS:
        return QStringLiteral("TLS: der Broker spricht auf Port %1 kein TLS (Abhilfe: mqtt:// statt mqtts:// "
                              "oder den TLS-Port des Brokers angeben)")
            .arg(ziel_.port);
    case MOSQ_ERR_CONN_LOST:
        return zustand_ == Zustand::Verbunden || ziel_.tls
                   ? QStringLiteral("der Broker hat die Verbindung getrennt")
                   : QStringLiteral("der Broker hat die Verbindung ohne Antwort getrennt (verlangt er TLS? "
                                    "Dann mqtts:// angeben)");
    case MOSQ_ERR_PROTOCOL:
    case MOSQ_ERR_MALFORMED_PACKET:
        return QStringLiteral("der Broker antwortet nicht nach dem MQTT-Protokoll (verlangt er TLS? Dann "
                              "mqtts:// angeben; oder er kennt MQTT 5 nicht)");
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("der Broker antwortet nicht mehr");
    case MOSQ_ERR_CONN_REFUSED:
        return abwGrund_.isEmpty() ? QStringLiteral("der Broker weist die Anmeldung ab") : abwGrund_;
    case MOSQ_ERR_NO_CONN:
        return QStringLiteral("die Verbindung wurde getrennt");
    default:
        return QStringLiteral("Fehler %1 der MQTT-Bibliothek (%2)").arg(rc).arg(QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

QString MqtVer::abwTex(int rc) const
{
    // MQTT 5 reason codes (and the 3.1.1 codes 1-5 of older brokers).
    switch (rc) {
    case 1:
    case 0x84: return QStringLiteral("der Broker lehnt die Protokollversion ab");
    case 2:
    case 0x85: return QStringLiteral("der Broker lehnt die Kennung „%1“ ab").arg(QString::fromUtf8(kenn_));
    case 3:
    case 0x88:
    case 0x89: return QStringLiteral("der Broker ist zur Zeit nicht verfügbar");
    case 4:
    case 5:
    case 0x86:
    case 0x87:
        return QStringLiteral("der Broker weist die Anmeldung ab: nicht berechtigt (Benutzer oder Passwort falsch, "
                              "oder der Broker verlangt eine Anmeldung; siehe --mqtt-passwort)");
    case 0x8A: return QStringLiteral("der Broker hat diesen Client gesperrt");
    case 0x9C:
    case 0x9D: return QStringLiteral("der Broker verweist auf einen anderen Server");
    default:
        return QStringLiteral("der Broker weist die Anmeldung ab (Grund %1: %2)")
            .arg(rc)
            .arg(QString::fromUtf8(mosquitto_reason_string(rc)));
    }
}

void MqtVer::beiVerbindung(mosquitto*, void* obj, int rc)
{
    auto* v = static_cast<MqtVer*>(obj);
    v->antwort_->stop();
    if (rc != 0) {
        v->verAbgelehnt_ = rc == 1 || rc == 0x84;
        const QString grund = v->abwTex(rc);
        // libmosquitto reports the refusal to lesen() as well; it uses this text.
        v->abwGrund_ = grund;
        v->trennGrund_ = grund;
        // Not from inside libmosquitto's callback: the socket goes later.
        QTimer::singleShot(0, v, [v, grund] { v->abbrechen(grund); });
        return;
    }
    v->zustand_ = Zustand::Verbunden;
    v->pauseMs_ = PauMinMs;
    v->ausstehend_ = 0;
    v->letzteMel_.clear();
    emit v->meldung(QStringLiteral("MQTT: verbunden mit %1.").arg(MqtZieTex(v->ziel_)));
    emit v->verbundenMel();
    v->schreibWunsch();
}

void MqtVer::beiTrennung(mosquitto*, void* obj, int rc)
{
    auto* v = static_cast<MqtVer*>(obj);
    if (v->zustand_ != Zustand::Verbunden && v->zustand_ != Zustand::Verbindet)
        return;
    QString grund;
    switch (rc) {
    case MOSQ_ERR_KEEPALIVE: grund = QStringLiteral("der Broker antwortet nicht mehr"); break;
    // Reason codes of a DISCONNECT the broker sent (MQTT 5).
    case 0x8B: grund = QStringLiteral("der Broker wird beendet"); break;
    case 0x8E:
        v->uebernommen_ = true;
        grund = QStringLiteral("ein anderer Client hat sich mit derselben Kennung „%1“ angemeldet (läuft ein "
                               "zweites Programm mit --mqtt-name=%2?). Dieses weicht aus, statt die Verbindung "
                               "zurückzuholen; jedem Programm einen eigenen Namen geben")
                    .arg(QString::fromUtf8(v->kenn_), QString::fromUtf8(v->kenn_.mid(8)));
        break;
    case 0x98: grund = QStringLiteral("der Betreiber des Brokers hat die Verbindung getrennt"); break;
    default:
        // A refused login was said already; the disconnect that follows
        // keeps that reason.
        grund = rc >= 0x80             ? QStringLiteral("der Broker hat die Verbindung getrennt (Grund %1: %2)")
                                             .arg(rc)
                                             .arg(QString::fromUtf8(mosquitto_reason_string(rc)))
                : !v->trennGrund_.isEmpty() ? v->trennGrund_
                                            : v->fehlerTex(rc);
        break;
    }
    v->trennGrund_ = grund;
    QTimer::singleShot(0, v, [v, grund] { v->abbrechen(grund); });
}

void MqtVer::beiNachricht(mosquitto*, void* obj, const mosquitto_message* m)
{
    auto* v = static_cast<MqtVer*>(obj);
    if (!m || !m->topic)
        return;
    emit v->nachricht(QByteArray(m->topic),
                      QByteArray(static_cast<const char*>(m->payload), m->payload ? m->payloadlen : 0), m->retain);
}

void MqtVer::beiVeroeffentlicht(mosquitto*, void* obj, int)
{
    auto* v = static_cast<MqtVer*>(obj);
    if (v->ausstehend_ > 0)
        --v->ausstehend_;
    emit v->geschrieben();
}

void MqtVer::beiLog(mosquitto*, void* obj, int stufe, const char* text)
{
    auto* v = static_cast<MqtVer*>(obj);
    // libmosquitto 2.0 calls back no refusal with an MQTT 5 reason code
    // (0x80 and up) and returns a protocol error; its debug line has the code.
    if (text && v->zustand_ == Zustand::Verbindet) {
        static const QByteArray con = "received CONNACK (";
        const QByteArray t(text);
        if (const qsizetype i = t.indexOf(con); i >= 0) {
            const int rc = t.mid(i + con.size()).split(')').constFirst().toInt();
            if (rc != 0)
                v->abwGrund_ = v->trennGrund_ = v->abwTex(rc);
            v->verAbgelehnt_ = rc == 1 || rc == 0x84;
        }
    }
    if (stufe != MOSQ_LOG_ERR || !text)
        return;
    // The TLS library's reasons of this try, for the message on failure.
    const QString t = QString::fromUtf8(text);
    if ((t.startsWith(QLatin1String("OpenSSL Error")) || t.contains(QLatin1String("verification failed")))
        && v->tlsLog_.size() < 16)
        v->tlsLog_ << t;
}
