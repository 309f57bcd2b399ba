// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The TLS side of the broker connection: an OpenSSL context of our own that
// libmosquitto uses as it is. Built once at start, so a CA, certificate or
// key file that cannot work stops the start; kept across every reconnect
// (libmosquitto's own context for the system's CAs refuses a second
// connect). The certificate check is OpenSSL's, host name included; its
// first objection is kept so a failed handshake can say why in German.
#include "mqtt/MqtAdr.h"

#include <QDateTime>
#include <QString>

#include <memory>

struct ssl_ctx_st;
struct x509_store_ctx_st;

class MqtTls {
public:
    // ein.ca (empty: the system's CAs, as OpenSSL finds them, SSL_CERT_FILE
    // and SSL_CERT_DIR included), ein.zertifikat and ein.schluessel. nullptr
    // with a German cause.
    static std::unique_ptr<MqtTls> bauen(const MqtEin& ein, QString* fehler);
    ~MqtTls();
    MqtTls(const MqtTls&) = delete;
    MqtTls& operator=(const MqtTls&) = delete;

    ssl_ctx_st* kontext() const { return ctx_; }
    bool mitZertifikat() const { return mitZer_; }
    // Before each try: the last check's objection forgotten.
    void neu() { fehler_ = 0; }
    // Why the broker's certificate was refused, German; empty when it was not.
    QString pruefTex() const;

private:
    MqtTls() = default;
    static int beiPruefung(int ok, x509_store_ctx_st* x);

    ssl_ctx_st* ctx_ = nullptr;
    QString host_;
    bool eigeneCa_ = false;
    bool mitZer_ = false;
    int fehler_ = 0;      // X509_V_ERR_…, 0: none
    int tiefe_ = 0;       // 0: the broker's own certificate
    QDateTime ab_, bis_;  // validity of the certificate objected to
    QString aussteller_;
};
