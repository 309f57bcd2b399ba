// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One connection to an MQTT broker through libmosquitto, driven by the Qt
// event loop of the thread that owns it: the socket in QSocketNotifiers
// (writing watched only while libmosquitto has something to send), its
// housekeeping from a timer, the connect non-blocking. Nothing here waits
// for the broker. A lost or refused connection is tried again with a
// growing pause; every refusal is reported once in German with its cause.
//
// MQTT 5, so that a command's retain flag arrives as its sender set it
// (retain as published) and the broker can say why it ends a connection:
// another client with the same id ("session taken over") makes this one
// step back for a long pause instead of taking the id back at once.
#include "mqtt/MqtAdr.h"
#include "mqtt/MqtTls.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;
class QTimer;
struct mosquitto;
struct mosquitto_message;

class MqtVer : public QObject {
    Q_OBJECT
public:
    // Seconds between keep-alive pings; a broker silent for one and a half
    // of these counts as gone.
    static constexpr int HalSek = 15;
    // Pause before the next try: from PauMinMs doubling up to PauMaxMs.
    static constexpr int PauMinMs = 500;
    static constexpr int PauMaxMs = 16000;
    // A broker that accepts the socket but does not answer the login.
    static constexpr int AntMaxMs = 10000;
    // After another client took over the id: from UebMinMs doubling up to
    // UebMaxMs while it happens again.
    static constexpr int UebMinMs = 60000;
    static constexpr int UebMaxMs = 15 * 60000;

    MqtVer(const MqtZie& ziel, const QString& kenn, QObject* parent = nullptr);
    ~MqtVer() override;

    // Login, TLS (tls: for an mqtts target) and last will; before
    // starten(). The password is handed to libmosquitto and wiped in zug.
    // False with a German cause.
    bool einrichten(MqtZug& zug, std::unique_ptr<MqtTls> tls, const QByteArray& willTop, const QByteArray& willNutz,
                    QString* fehler);
    void starten();
    // A clean end: the queued messages written as far as the socket takes
    // them, then DISCONNECT (the broker sends no last will for it).
    void beenden();

    bool verbunden() const { return zustand_ == Zustand::Verbunden; }
    bool mqtt5() const { return v5_; }
    // Queued for the broker and not yet written (QoS 0) or acknowledged
    // (QoS 1).
    int ausstehend() const { return ausstehend_; }
    bool senden(const QByteArray& topic, const QByteArray& nutz, int qos, bool retain);
    bool abonnieren(const QByteArray& muster, int qos);
    // Another program uses this client id (found out by the caller, where
    // the broker does not say why it ends a connection): every loss of the
    // connection waits the long pause until doppelt(false).
    void doppelt(bool ja, const QString& warum = {});
    const MqtZie& ziel() const { return ziel_; }

signals:
    void verbundenMel();                 // logged in; subscribe and publish now
    void getrenntMel(const QString& grund);
    // A refusal or a failed try, German; said once until the next login.
    void meldung(const QString& text);
    // retain: the sender set the retain flag (or, from a broker that keeps
    // no flags, the broker delivers a stored message).
    void nachricht(const QByteArray& topic, const QByteArray& nutz, bool retain);
    void geschrieben();                  // ausstehend() went down

private:
    enum class Zustand { Aus, Verbindet, Verbunden, Pause };
    static void beiVerbindung(mosquitto*, void* obj, int rc);
    static void beiTrennung(mosquitto*, void* obj, int rc);
    static void beiNachricht(mosquitto*, void* obj, const mosquitto_message* m);
    static void beiVeroeffentlicht(mosquitto*, void* obj, int mid);
    static void beiLog(mosquitto*, void* obj, int stufe, const char* text);

    void versuchen();
    void verbinden();
    void lesen();
    void schreiben();
    void pflegen();
    void schreibWunsch();
    void abbrechen(const QString& grund);
    void melden(const QString& text);
    QString fehlerTex(int rc) const;
    QString tlsTex() const;
    QString abwTex(int rc) const;
    void socketLoesen();

    std::unique_ptr<MqtTls> tls_;
    MqtZie ziel_;
    QByteArray kenn_;
    QByteArray host_;
    mosquitto* m_ = nullptr;
    Zustand zustand_ = Zustand::Aus;
    QSocketNotifier* lesN_ = nullptr;
    QSocketNotifier* schN_ = nullptr;
    QTimer* pflege_ = nullptr;
    QTimer* wieder_ = nullptr;
    QTimer* antwort_ = nullptr;
    int pauseMs_ = PauMinMs;
    int ausstehend_ = 0;
    int suche_ = -1;  // a host name lookup under way
    QString letzteMel_;
    QString abwGrund_;    // why the broker refused the login
    QString trennGrund_;  // why the broker ended the connection
    QStringList tlsLog_;  // what the TLS library said during this try
    bool uebernommen_ = false;  // another client took over the id
    // MQTT 5 until a broker refuses the protocol version; then 3.1.1, where
    // the retain flag marks only what the broker delivers from its store.
    bool v5_ = true;
    bool verAbgelehnt_ = false;
    bool doppelt_ = false;
    QString doppeltGrund_;
    int uebPauseMs_ = UebMinMs;
};
