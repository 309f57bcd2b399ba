// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/MqtWac.h"

#include "mqtt/MqtBru.h"
#include "mqtt/MqtVer.h"

#include <QTimer>

// Three events drive the watch: a login stops the timer and arms it, a loss starts the timer, and
// expiry writes the safe state. The object belongs to bru and dies with it; sicher is copied,
// while mod is only referenced and has to live as long.
MqtWac::MqtWac(KanMod& mod, MqtBru& bru, const SicZus& sicher, int ms)
    : QObject(&bru), mod_(mod), bru_(bru), sicher_(sicher), ms_(ms), uhr_(new QTimer(this))
{
    uhr_->setSingleShot(true);
    // Qt's default coarse timer may be off by five percent, which for a time of 60000 ms is up to
    // 3 s.
    uhr_->setTimerType(Qt::PreciseTimer);
    connect(uhr_, &QTimer::timeout, this, &MqtWac::ablauf);
    MqtVer& ver = bru_.verbindung();
    connect(&ver, &MqtVer::verbundenMel, this, &MqtWac::verbunden);
    connect(&ver, &MqtVer::getrenntMel, this, &MqtWac::getrennt);
    // A command (not one the broker kept) makes the outputs someone's again.
    connect(&ver, &MqtVer::nachricht, this, [this](const QByteArray& topic, const QByteArray&, bool retain) {
        if (abgelaufen_ && !retain && topic.endsWith("/set")) {
            abgelaufen_ = false;
            sagen();
        }
    });
}

void MqtWac::verbunden()
{
    // A return within ms_ cancels the pending safe state. After an expiry abgelaufen_ stays set,
    // so sagen reports that state on this login too.
    uhr_->stop();
    scharf_ = true;
    sagen();
}

void MqtWac::getrennt()
{
    // A repeated loss signal must not push the deadline back: with 5000 ms, losses at 0 and at
    // 3000 still expire at 5000.
    if (scharf_ && !abgelaufen_ && !uhr_->isActive())
        uhr_->start(ms_);
}

void MqtWac::ablauf()
{
    if (bru_.verbindung().verbunden())
        return;
    abgelaufen_ = true;
    if (SicZusAnw(mod_, sicher_))
        emit meldung(QStringLiteral("MQTT: der Broker ist seit %1 ms nicht erreichbar; sicherer Zustand ausgegeben "
                                    "(%2). Der nächste Befehl nach der Rückkehr des Brokers schaltet wieder.")
                         .arg(ms_)
                         .arg(SicZusTex(sicher_)),
                     true);
    else
        emit meldung(QStringLiteral("MQTT: der Broker ist seit %1 ms nicht erreichbar, aber der Verdrahtungstest hält "
                                    "die Ausgänge: sicherer Zustand nicht ausgegeben.")
                         .arg(ms_),
                     true);
}

void MqtWac::sagen()
{
    MqtVer& ver = bru_.verbindung();
    if (ver.verbunden())
        ver.senden(bru_.wurzel() + "/waechter", abgelaufen_ ? QByteArrayLiteral("abgelaufen") : QByteArrayLiteral("scharf"),
                   1, true);
}
