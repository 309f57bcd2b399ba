// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel model on an MQTT broker: a view of KanMod like the Modbus
// server. States are published retained when they change, each topic at
// most once per AbsMs (faster changes are coalesced to the latest value),
// and held back while the broker has not taken what was sent before, so
// neither a 1 ms cycle nor a stalled broker makes the program queue without
// bound. Commands mean what a Modbus write means (KanMod::ausFernSet).
#include "bus/KanAnz.h"
#include "mqtt/MqtAdr.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>

class KanMod;
class MqtVer;
class QTimer;

class MqtBru : public QObject {
    Q_OBJECT
public:
    static constexpr int AbsMs = 50;      // per topic
    static constexpr int StauMax = 256;   // messages sent and not yet taken by the broker
    static constexpr int FehProSek = 10;  // messages on …/fehler per second; the rest counted

    MqtBru(KanMod& mod, const MqtEin& ein, const QString& version, QObject* parent = nullptr);
    ~MqtBru() override;

    // Sets up the connection (login, TLS, last will) and starts it; false
    // with a German cause when the settings cannot work at all.
    bool starten(MqtZug& zug, QString* fehler);
    // Says "offline" and ends the connection cleanly.
    void beenden();

    // The step a sequence program is in (1, 2, …; 0: none runs), published
    // on …/programm/schritt.
    void schrittSet(int nr);

    const QByteArray& wurzel() const { return wurzel_; }
    MqtVer& verbindung() { return *ver_; }

signals:
    // German notes on the connection; fehler: a refusal or a lost broker.
    void meldung(const QString& text, bool fehler);

private:
    struct Thema {
        QByteArray topic;
        QByteArray aktuell;
        QByteArray gesendet;
        bool offen = false;
        qint64 zuletztMs = -1'000'000;
    };
    static constexpr int BitAnz = 32, BytAnz = 4;
    static constexpr int RatEin = BitAnz + BytAnz, RatAus = RatEin + 1, ProSch = RatAus + 1, ThemaAnz = ProSch + 1;

    void verbunden();
    void nachricht(const QByteArray& topic, const QByteArray& nutz);
    void setzen(int i, const QByteArray& wert);
    void kanalLesen(Kanal k);
    void planen();
    void senden();
    void raten();
    void konfigSenden(int bit32);
    void fehlerSenden(const QString& text);

    KanMod& mod_;
    MqtEin ein_;
    QString version_;
    QByteArray wurzel_;
    MqtVer* ver_ = nullptr;
    std::array<Thema, ThemaAnz> th_;
    QTimer* sende_ = nullptr;
    QTimer* rate_ = nullptr;
    QTimer* namen_ = nullptr;
    QSet<int> namOffen_;
    int fehSek_ = 0;        // messages on …/fehler this second
    int fehUnter_ = 0;      // left out this second
};
