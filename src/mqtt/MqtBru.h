// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel model on an MQTT broker: a view of KanMod like the Modbus
// server. States are published retained when they change, each topic at
// most once per AbsMs on its own clock (a topic that changes fast never
// delays another), faster changes coalesced to the latest value; a value
// that came and went within the bound is still published once, for one
// bound, and every bit's changes are counted (…/flanken), so no pulse goes
// unseen. Sending is held back while the broker has not taken what was
// sent before, so neither a 1 ms cycle nor a stalled broker makes the
// program queue without bound. Commands mean what a Modbus write means
// (KanMod::ausFernSet); one the broker kept (retain flag) is never applied.
#include "bus/KanAnz.h"
#include "mqtt/MqtAdr.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class KanMod;
class MqtTls;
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
    // with a German cause when the settings cannot work at all. tls: for
    // mqtts, built from the settings here when not handed in.
    bool starten(MqtZug& zug, QString* fehler, std::unique_ptr<MqtTls> tls = nullptr);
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
        QByteArray zwischen;  // a value other than gesendet seen since; null: none
        bool offen = false;
        qint64 zuletztMs = -1'000'000;
    };
    static constexpr int BitAnz = 32, BytAnz = 4;
    static constexpr int Flanken = BitAnz + BytAnz, RatEin = Flanken + BitAnz, RatAus = RatEin + 1,
                         ProSch = RatAus + 1, Zustand = ProSch + 1, ThemaAnz = Zustand + 1;

    void verbunden();
    void nachricht(const QByteArray& topic, const QByteArray& nutz, bool retain);
    void jsonBefehl(const QByteArray& topic, const QByteArray& nutz);
    void gespeichertMel(const QByteArray& topic, const QByteArray& nutz);
    void setzen(int i, const QByteArray& wert);
    void bitNeu(Kanal k, int bit, bool wert);
    void zustandAlt();
    void faellig(qint64 ms);
    void planen();
    void senden();
    void raten();
    void konfigSenden(int bit32);
    QByteArray andereKon() const;  // the filter of the discovery form not in use
    void fehlerSenden(const QString& text);

    KanMod& mod_;
    MqtEin ein_;
    QString version_;
    QByteArray wurzel_;
    MqtVer* ver_ = nullptr;
    std::array<Thema, ThemaAnz> th_;
    std::array<bool, BitAnz> bit_{};
    std::array<quint64, BitAnz> flanken_{};
    bool zusAlt_ = true;    // the JSON state is built when it is sent
    QHash<QByteArray, QByteArray> gespeichert_;  // stored commands already reported
    // Another program under the same name: each run leaves a random token
    // retained on …/instanz after its login. Found at a later login of
    // this run, someone else's token was sent by a program that ran after
    // ours logged in: the broker knocks one of us off whenever the other
    // logs in (mosquitto says nothing about why).
    QByteArray marke_;
    bool frueher_ = false;  // logged in before in this run
    bool pruefen_ = false;  // the token read at this login is still to come
    bool doppeltGemeldet_ = false;
    QTimer* sende_ = nullptr;
    qint64 sendeMs_ = 0;    // when sende_ fires
    QTimer* rate_ = nullptr;
    QTimer* namen_ = nullptr;
    QSet<int> namOffen_;
    int fehSek_ = 0;        // messages on …/fehler this second
    int fehUnter_ = 0;      // left out this second
};
