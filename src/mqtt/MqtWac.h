// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The communication watchdog on MQTT: when the broker has been gone for
// longer than the watchdog time (--waechter), the safe state is written,
// as the Modbus watchdog does when its master falls silent. Armed from the
// first login; on …/waechter (retained) the broker learns "scharf" at each
// login and "abgelaufen" after the safe state was written, until the next
// command arrives and the outputs are someone's again.
#include "modell/SicZus.h"

#include <QObject>
#include <QString>

class KanMod;
class MqtBru;
class QTimer;

class MqtWac : public QObject {
    Q_OBJECT
public:
    MqtWac(KanMod& mod, MqtBru& bru, const SicZus& sicher, int ms);

    bool abgelaufen() const { return abgelaufen_; }

signals:
    // German; fehler: the safe state was written (or could not be).
    void meldung(const QString& text, bool fehler);

private:
    void verbunden();
    void getrennt();
    void ablauf();
    void sagen();

    KanMod& mod_;
    MqtBru& bru_;
    SicZus sicher_;
    int ms_;
    QTimer* uhr_;
    bool scharf_ = false;      // logged in once: losing the broker counts from now on
    bool abgelaufen_ = false;  // the safe state was written; the next command ends that
};
