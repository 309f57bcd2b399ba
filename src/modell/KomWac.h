// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The communication watchdog: when the master that switches the outputs
// falls silent for longer than its time, the safe state is written.
//
// Off (time 0) it does nothing. On, it waits for the first write of the
// outputs, which arms it and makes the writer its master; from then on the
// master's requests retrigger it (every request, or only its writes, as
// the mode says), and a write of another master takes it over. When the
// time passes without a retrigger it writes the safe state once and
// reports "abgelaufen"; the next write arms it again.
//
// Each request only takes a time stamp; one timer runs to the deadline and
// looks at the stamp then, so a flood of requests costs no timer work.
// Lives on the model's thread; call it from there.
#include "modell/SicZus.h"

#include <QObject>
#include <QString>

#include <cstdint>

class KanMod;
class QTimer;

inline constexpr int KomWacMinMs = 100, KomWacMaxMs = 60000;

enum class KomWacZus : uint16_t { Aus = 0, Bereit = 1, Scharf = 2, Abgelaufen = 3 };
enum class KomWacArt : uint16_t { Jede = 0, NurSchreiben = 1 };

QString KomWacTex(KomWacZus z);  // "aus", "wartet auf das erste Schreiben", "überwacht", "abgelaufen"

class KomWac : public QObject {
    Q_OBJECT
public:
    KomWac(KanMod& mod, const SicZus& sicher, QObject* parent = nullptr);

    // 0 turns it off; MinMs..MaxMs otherwise (others: false, nothing changes).
    // A new time while armed counts from now.
    bool zeitSet(int ms);
    int zeit() const { return ms_; }
    void artSet(KomWacArt a) { art_ = a; }
    KomWacArt art() const { return art_; }
    KomWacZus zustand() const { return zus_; }
    const SicZus& sicher() const { return sic_; }

    // A request of master herr (any number other than 0 that names it, e.g.
    // its connection's) was answered; schreiben: it wrote the outputs.
    void anfrage(quint64 herr, bool schreiben);
    // The master herr is gone (its connection closed): it can no longer
    // retrigger, so the time runs out unless another master writes.
    void weg(quint64 herr);
    // The link is known to be lost (a broker that went away): the safe state
    // now, without waiting for the time.
    void ausloesen();

signals:
    void zustandGeaendert(KomWacZus z);
    // After the safe state was written on expiry; geschrieben false when a
    // wiring test held the outputs and it could not be.
    void abgelaufen(bool geschrieben);

private:
    void pruefen();
    void zusSet(KomWacZus z);

    KanMod& mod_;
    SicZus sic_;
    QTimer* uhr_;
    int ms_ = 0;
    KomWacArt art_ = KomWacArt::Jede;
    KomWacZus zus_ = KomWacZus::Aus;
    quint64 herr_ = 0;
    bool herrWeg_ = false;
    qint64 zuletzt_ = 0;  // the master's last retrigger, monotonic ms
};
