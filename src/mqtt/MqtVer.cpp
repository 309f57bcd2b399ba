// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/MqtVer.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <mosquitto.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>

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
    m_ = mosquitto_new(kenn_.constData(), true, this);
    mosquitto_connect_callback_set(m_, &MqtVer::beiVerbindung);
    mosquitto_disconnect_callback_set(m_, &MqtVer::beiTrennung);
    mosquitto_message_callback_set(m_, &MqtVer::beiNachricht);
    mosquitto_publish_callback_set(m_, &MqtVer::beiVeroeffentlicht);
    mosquitto_log_callback_set(m_, &MqtVer::beiLog);
    mosquitto_int_option(m_, MOSQ_OPT_TCP_NODELAY, 1);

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

bool MqtVer::einrichten(MqtZug& zug, const QString& ca, const QByteArray& willTop, const QByteArray& willNutz,
                        QString* fehler)
{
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
    if (!ziel_.tls) {
        if (!ca.isEmpty()) {
            *fehler = QStringLiteral("--mqtt-ca gilt nur für eine verschlüsselte Verbindung (mqtts://…).");
            return false;
        }
        return true;
    }
    int rc = MOSQ_ERR_SUCCESS;
    if (ca.isEmpty()) {
        rc = mosquitto_int_option(m_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    } else {
        const QFileInfo f(ca);
        if (!f.isFile() || !f.isReadable()) {
            *fehler = QStringLiteral("--mqtt-ca: „%1“ ist keine lesbare Datei.").arg(ca);
            return false;
        }
        rc = mosquitto_tls_set(m_, QFile::encodeName(ca).constData(), nullptr, nullptr, nullptr, nullptr);
    }
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_tls_opts_set(m_, SSL_VERIFY_PEER, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        *fehler = QStringLiteral("MQTT: TLS lässt sich nicht einrichten (%1).")
                      .arg(QString::fromUtf8(mosquitto_strerror(rc)));
        return false;
    }
    return true;
}

void MqtVer::starten()
{
    if (zustand_ == Zustand::Aus)
        versuchen();
}

void MqtVer::versuchen()
{
    zustand_ = Zustand::Verbindet;
    tlsFehler_.clear();
    abwGrund_.clear();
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
    if (rc != MOSQ_ERR_SUCCESS) {
        abbrechen(fehlerTex(rc));
        return;
    }
    schreibWunsch();
}

void MqtVer::schreiben()
{
    const int rc = mosquitto_loop_write(m_, 1);
    if (rc != MOSQ_ERR_SUCCESS) {
        abbrechen(fehlerTex(rc));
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
    if (zustand_ != Zustand::Verbunden)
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
    const bool ok = mosquitto_subscribe(m_, nullptr, muster.constData(), qos) == MOSQ_ERR_SUCCESS;
    schreibWunsch();
    return ok;
}

void MqtVer::beenden()
{
    wieder_->stop();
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
    mosquitto_disconnect(m_);  // closes the socket; a no-op when it is gone
    if (war) {
        pauseMs_ = PauMinMs;
        emit getrenntMel(grund);
    }
    melden(QStringLiteral("MQTT: %1 %2: %3. Neuer Versuch in %4 s.")
               .arg(war ? QStringLiteral("Verbindung zu") : QStringLiteral("keine Verbindung zu"),
                    MqtZieTex(ziel_), grund, QString::number(double(pauseMs_) / 1000.0, 'g', 2)));
    // Spread so that a fleet does not come back in step.
    const int streu = int(QRandomGenerator::global()->bounded(pauseMs_ / 5 + 1));
    wieder_->start(pauseMs_ + streu);
    pauseMs_ = std::min(pauseMs_ * 2, PauMaxMs);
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

QString MqtVer::fehlerTex(int rc) const
{
    switch (rc) {
    case MOSQ_ERR_ERRNO: {
        const int e = errno;
        if (e == ECONNREFUSED)
            return QStringLiteral("der Rechner nimmt auf Port %1 keine Verbindung an (läuft dort ein Broker?)")
                .arg(ziel_.port);
        if (e == 0)
            return QStringLiteral("die Verbindung wurde getrennt");
        return QString::fromLocal8Bit(std::strerror(e));
    }
    case MOSQ_ERR_EAI:
        return QStringLiteral("der Rechnername „%1“ lässt sich nicht auflösen").arg(ziel_.host);
    case MOSQ_ERR_TLS:
        if (tlsFehler_.contains(QLatin1String("certificate verify failed")))
            return QStringLiteral("TLS: das Zertifikat des Brokers ist von keiner bekannten Stelle unterschrieben "
                                  "(Abhilfe: die Zertifizierungsstelle mit --mqtt-ca=DATEI angeben)");
        if (tlsFehler_.contains(QLatin1String("host name verification failed")))
            return QStringLiteral("TLS: das Zertifikat des Brokers gilt nicht für den Rechnernamen „%1“")
                .arg(ziel_.host);
        if (tlsFehler_.contains(QLatin1String("wrong version number"))
            || tlsFehler_.contains(QLatin1String("packet length too long"))
            || tlsFehler_.contains(QLatin1String("unexpected eof")) || tlsFehler_.isEmpty())
            return QStringLiteral("TLS: der Broker spricht auf Port %1 kein TLS (Abhilfe: mqtt:// statt mqtts:// "
                                  "oder den TLS-Port des Brokers angeben)")
                .arg(ziel_.port);
        return QStringLiteral("TLS-Fehler (%1)").arg(tlsFehler_);
    case MOSQ_ERR_CONN_LOST:
        return zustand_ == Zustand::Verbunden || ziel_.tls
                   ? QStringLiteral("der Broker hat die Verbindung getrennt")
                   : QStringLiteral("der Broker hat die Verbindung ohne Antwort getrennt (verlangt er TLS? "
                                    "Dann mqtts:// angeben)");
    case MOSQ_ERR_PROTOCOL:
        return QStringLiteral("der Broker antwortet nicht nach dem MQTT-Protokoll (verlangt er TLS? Dann "
                              "mqtts:// angeben)");
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("der Broker antwortet nicht mehr");
    case MOSQ_ERR_CONN_REFUSED:
        return abwGrund_.isEmpty() ? QStringLiteral("der Broker weist die Anmeldung ab") : abwGrund_;
    default:
        return QString::fromUtf8(mosquitto_strerror(rc));
    }
}

void MqtVer::beiVerbindung(mosquitto*, void* obj, int rc)
{
    auto* v = static_cast<MqtVer*>(obj);
    v->antwort_->stop();
    if (rc != 0) {
        QString grund;
        switch (rc) {
        case 1: grund = QStringLiteral("der Broker lehnt die Protokollversion ab"); break;
        case 2: grund = QStringLiteral("der Broker lehnt die Kennung „%1“ ab").arg(QString::fromUtf8(v->kenn_)); break;
        case 3: grund = QStringLiteral("der Broker ist zur Zeit nicht verfügbar"); break;
        case 4: grund = QStringLiteral("Benutzer oder Passwort falsch"); break;
        case 5:
            grund = QStringLiteral("der Broker weist die Anmeldung ab: nicht berechtigt (Benutzer oder Passwort "
                                   "falsch, oder der Broker verlangt eine Anmeldung; siehe --mqtt-passwort)");
            break;
        default: grund = QString::fromUtf8(mosquitto_connack_string(rc)); break;
        }
        // libmosquitto reports the refusal to lesen() as well; it uses this text.
        v->abwGrund_ = grund;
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
    const QString grund = rc == MOSQ_ERR_KEEPALIVE ? QStringLiteral("der Broker antwortet nicht mehr") : v->fehlerTex(rc);
    QTimer::singleShot(0, v, [v, grund] { v->abbrechen(grund); });
}

void MqtVer::beiNachricht(mosquitto*, void* obj, const mosquitto_message* m)
{
    auto* v = static_cast<MqtVer*>(obj);
    if (!m || !m->topic)
        return;
    emit v->nachricht(QByteArray(m->topic),
                      QByteArray(static_cast<const char*>(m->payload), m->payload ? m->payloadlen : 0));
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
    if (stufe != MOSQ_LOG_ERR || !text)
        return;
    // Only the TLS library's reason is kept, for the message on failure.
    const QString t = QString::fromUtf8(text);
    if (t.startsWith(QLatin1String("OpenSSL Error")) || t.contains(QLatin1String("verification failed")))
        static_cast<MqtVer*>(obj)->tlsFehler_ = t;
}
