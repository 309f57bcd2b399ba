// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/MqtTls.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTimeZone>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>

namespace {

// A file an option names: there, a regular file, readable by this user.
bool DatOk(const QString& pfad, const QString& opt, QString* fehler)
{
    const QFileInfo f(pfad);
    if (!f.exists()) {
        *fehler = QStringLiteral("--%1: die Datei „%2“ gibt es nicht.").arg(opt, pfad);
        return false;
    }
    if (!f.isFile()) {
        *fehler = QStringLiteral("--%1: „%2“ ist keine gewöhnliche Datei.").arg(opt, pfad);
        return false;
    }
    // Opening the file is the real test of access. The permission bits are looked at only after a
    // failure, to choose between the two messages.
    QFile d(pfad);
    if (!d.open(QIODevice::ReadOnly)) {
        *fehler = d.error() == QFileDevice::OpenError && !f.isReadable()
                      ? QStringLiteral("--%1: „%2“ darf dieser Benutzer nicht lesen (Rechte der Datei prüfen).").arg(opt, pfad)
                      : QStringLiteral("--%1: „%2“ lässt sich nicht öffnen.").arg(opt, pfad);
        return false;
    }
    return true;
}

// Null or an unparsable time gives an invalid QDateTime, which ZeiTex prints as "?". The struct
// counts years from 1900 and months from 0, so tm_year 126 with tm_mon 0 is January 2026.
QDateTime Zeit(const ASN1_TIME* t)
{
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     QTimeZone::utc());
}

QString ZeiTex(const QDateTime& z)
{
    return z.isValid() ? z.toString(QStringLiteral("dd.MM.yyyy hh:mm 'UTC'")) : QStringLiteral("?");
}

// A key with a passphrase is refused instead of asked for on the terminal.
int KeinPasswort(char*, int, int, void*) { return 0; }

}  // namespace

// Each early return lets the unique_ptr destroy the half-built object, and its destructor frees
// the context. Every failure writes to fehler first, so the pointer must not be null.
std::unique_ptr<MqtTls> MqtTls::bauen(const MqtEin& ein, QString* fehler)
{
    std::unique_ptr<MqtTls> t(new MqtTls);
    t->host_ = ein.ziel.host;
    t->ctx_ = SSL_CTX_new(TLS_client_method());
    if (!t->ctx_) {
        *fehler = QStringLiteral("MQTT: TLS lässt sich nicht einrichten (OpenSSL).");
        return nullptr;
    }
    // The way back from OpenSSL's C callback to this object: beiPruefung reads the pointer from
    // the context. The object must therefore stay alive as long as handshakes run on this context.
    SSL_CTX_set_app_data(t->ctx_, t.get());
    SSL_CTX_set_min_proto_version(t->ctx_, TLS1_2_VERSION);
    SSL_CTX_set_options(t->ctx_, SSL_OP_NO_COMPRESSION);
    // Has to be set before the key is loaded below. An encrypted key then fails to load there
    // instead of blocking the start at a prompt.
    SSL_CTX_set_default_passwd_cb(t->ctx_, &KeinPasswort);
    // With SSL_VERIFY_PEER a client ends the handshake when the check fails. The callback only
    // takes notes and leaves the verdict as it is.
    SSL_CTX_set_verify(t->ctx_, SSL_VERIFY_PEER, &MqtTls::beiPruefung);
    // OpenSSL's error queue belongs to the thread. Entries left from earlier calls would be read
    // as reasons for a failed key load further down.
    ERR_clear_error();

    if (ein.ca.isEmpty()) {
        SSL_CTX_set_default_verify_paths(t->ctx_);
    } else {
        if (!DatOk(ein.ca, QStringLiteral("mqtt-ca"), fehler))
            return nullptr;
        // Only this file is loaded, not the system's CAs as well, so a broker signed by a public
        // authority is refused unless that authority is in the file.
        if (SSL_CTX_load_verify_locations(t->ctx_, QFile::encodeName(ein.ca).constData(), nullptr) != 1) {
            *fehler = QStringLiteral("--mqtt-ca: „%1“ enthält kein Zertifikat im PEM-Format (Text mit "
                                     "„-----BEGIN CERTIFICATE-----“).")
                          .arg(ein.ca);
            return nullptr;
        }
        t->eigeneCa_ = true;
    }

    // The parameters still belong to the context (get0), so they are not freed here. With the host
    // set in them, a wrong name fails the chain check itself and reaches beiPruefung like any
    // other objection.
    X509_VERIFY_PARAM* p = SSL_CTX_get0_param(t->ctx_);
    X509_VERIFY_PARAM_set_hostflags(p, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const QByteArray host = ein.ziel.host.toUtf8();
    // The parse only decides which kind of entry is compared: an IP literal against the
    // certificate's address entries, anything else against its names. Length 0 tells OpenSSL to
    // take the string up to its terminating zero.
    if (QHostAddress ip; ip.setAddress(ein.ziel.host) ? X509_VERIFY_PARAM_set1_ip_asc(p, host.constData()) != 1
                                                      : X509_VERIFY_PARAM_set1_host(p, host.constData(), 0) != 1) {
        *fehler = QStringLiteral("MQTT: der Rechnername „%1“ lässt sich für die Prüfung des Zertifikats nicht setzen.")
                      .arg(ein.ziel.host);
        return nullptr;
    }

    // True when exactly one of the two options is given. Neither is fine and means no client
    // certificate.
    if (ein.zertifikat.isEmpty() != ein.schluessel.isEmpty()) {
        *fehler = ein.zertifikat.isEmpty()
                      ? QStringLiteral("--mqtt-schluessel gilt nur zusammen mit --mqtt-zertifikat=DATEI.")
                      : QStringLiteral("--mqtt-zertifikat verlangt auch den Schlüssel: --mqtt-schluessel=DATEI.");
        return nullptr;
    }
    if (!ein.zertifikat.isEmpty()) {
        if (!DatOk(ein.zertifikat, QStringLiteral("mqtt-zertifikat"), fehler)
            || !DatOk(ein.schluessel, QStringLiteral("mqtt-schluessel"), fehler))
            return nullptr;
        // Only the read bit for "others" counts: a key with mode 0640 passes, one with 0644 is
        // refused before it is loaded.
        if (QFileInfo(ein.schluessel).permissions() & QFileDevice::ReadOther) {
            *fehler = QStringLiteral("--mqtt-schluessel: „%1“ darf jeder Benutzer des Rechners lesen; so wird der "
                                     "Schlüssel nicht verwendet. Abhilfe: chmod 600 „%1“.")
                          .arg(ein.schluessel);
            return nullptr;
        }
        // Must come before the key: loading the key compares it with the certificate already in
        // the context, and that is what yields the mismatch reason looked for below.
        if (SSL_CTX_use_certificate_chain_file(t->ctx_, QFile::encodeName(ein.zertifikat).constData()) != 1) {
            *fehler = QStringLiteral("--mqtt-zertifikat: „%1“ enthält kein Zertifikat im PEM-Format.").arg(ein.zertifikat);
            return nullptr;
        }
        if (SSL_CTX_use_PrivateKey_file(t->ctx_, QFile::encodeName(ein.schluessel).constData(), SSL_FILETYPE_PEM) != 1) {
            bool passt = true;
            // Empties the whole queue and remembers whether a mismatch was among the entries. That
            // separates a readable key of another certificate from a file that holds no usable
            // key.
            for (unsigned long e = 0; (e = ERR_get_error()) != 0;)
                passt = passt && ERR_GET_REASON(e) != X509_R_KEY_VALUES_MISMATCH;
            if (!passt) {
                *fehler = QStringLiteral("--mqtt-schluessel: „%1“ gehört nicht zum Zertifikat „%2“.")
                              .arg(ein.schluessel, ein.zertifikat);
                return nullptr;
            }
            *fehler = QStringLiteral("--mqtt-schluessel: „%1“ enthält keinen Schlüssel im PEM-Format, oder er ist mit "
                                     "einem Passwort verschlüsselt (das Programm nimmt nur unverschlüsselte "
                                     "Schlüssel; die Datei schützen die Dateirechte).")
                          .arg(ein.schluessel);
            return nullptr;
        }
        if (SSL_CTX_check_private_key(t->ctx_) != 1) {
            *fehler = QStringLiteral("--mqtt-schluessel: „%1“ gehört nicht zum Zertifikat „%2“.")
                          .arg(ein.schluessel, ein.zertifikat);
            return nullptr;
        }
        t->mitZer_ = true;
    }
    // Later TLS calls in this thread consult the same queue, so nothing from the set-up may remain
    // in it.
    ERR_clear_error();
    return t;
}

MqtTls::~MqtTls()
{
    if (ctx_)
        SSL_CTX_free(ctx_);
}

// OpenSSL calls this during the chain check. Returning 0 for an objection stops the check, and 1
// is returned only where OpenSSL was content itself.
int MqtTls::beiPruefung(int ok, x509_store_ctx_st* x)
{
    if (ok)
        return 1;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(x, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* t = ssl ? static_cast<MqtTls*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl))) : nullptr;
    // Only the first objection is kept until neu() sets fehler_ back to 0. Without that call
    // before a new try, pruefTex would go on reporting the old cause.
    if (t && t->fehler_ == 0) {
        t->fehler_ = X509_STORE_CTX_get_error(x);
        t->tiefe_ = X509_STORE_CTX_get_error_depth(x);
        if (X509* c = X509_STORE_CTX_get_current_cert(x)) {
            t->ab_ = Zeit(X509_get0_notBefore(c));
            t->bis_ = Zeit(X509_get0_notAfter(c));
            char name[256] = {};
            // This is the subject of the certificate objected to, not its issuer. pruefTex uses it
            // to name a certificate further up the chain.
            X509_NAME_oneline(X509_get_subject_name(c), name, sizeof name - 1);
            t->aussteller_ = QString::fromUtf8(name);
        }
    }
    return 0;
}

QString MqtTls::pruefTex() const
{
    // tiefe_ survives neu(), so this text may be stale when fehler_ is 0. The first case then
    // returns an empty string without using it.
    const QString wessen = tiefe_ == 0 ? QStringLiteral("das Zertifikat des Brokers")
                                       : QStringLiteral("das Zertifikat „%1“ in der Kette des Brokers").arg(aussteller_);
    switch (fehler_) {
    case 0:
        return {};
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QStringLiteral("TLS: das Zertifikat des Brokers gilt nicht für „%1“ (Abhilfe: in --mqtt den Namen "
                              "angeben, auf den das Zertifikat ausgestellt ist)")
            .arg(host_);
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("TLS: %1 ist abgelaufen (gültig bis %2)").arg(wessen, ZeiTex(bis_));
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("TLS: %1 ist noch nicht gültig (gültig ab %2; geht die Uhr dieses Rechners falsch?)")
            .arg(wessen, ZeiTex(ab_));
    // These codes share one meaning for the user: the chain ends at no authority that is trusted
    // here. The remedy depends on whether --mqtt-ca was given.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return eigeneCa_ ? QStringLiteral("TLS: das Zertifikat des Brokers ist von keiner Stelle aus --mqtt-ca "
                                          "unterschrieben (Abhilfe: die richtige Zertifizierungsstelle angeben)")
                         : QStringLiteral("TLS: das Zertifikat des Brokers ist von keiner bekannten Stelle "
                                          "unterschrieben (Abhilfe: die Zertifizierungsstelle mit --mqtt-ca=DATEI "
                                          "angeben)");
    default:
        return QStringLiteral("TLS: %1 wird nicht anerkannt (Prüffehler %2: %3)")
            .arg(wessen)
            .arg(fehler_)
            .arg(QString::fromUtf8(X509_verify_cert_error_string(fehler_)));
    }
}
