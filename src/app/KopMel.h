// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the headless run tells the outside: messages on standard error with
// their priority where the journal reads it, and the service manager's
// notifications (ready, status, watchdog, stopping).
#include <QObject>
#include <QString>

// Syslog priorities the messages use.
enum class KopPri : int { Fehler = 3, Warnung = 4, Hinweis = 5, Info = 6 };

// True when standard error is the journal's stream (JOURNAL_STREAM names
// its device and inode): then each line carries "<N>" for its priority.
bool KopJou();
// True when systemd runs the program as a service (its invocation id is set).
bool KopDie();

// One message, each line once; on a terminal as "yrn-win: ..." lines.
void KopMel(KopPri pri, const QString& text);

// A failure that ends the run, at error priority. Under a unit with a
// runtime directory (RuntimeDirectory=, kept between restarts) the same
// failure again within WieSek seconds is not repeated: the unit restarts
// every few seconds, and one cause with its remedy says all. Once WieSek
// have passed it is said again, with how often it came meanwhile.
inline constexpr qint64 KopWieSek = 600;
void KopFeh(const QString& text);
// The run got going: the next failure is said at once.
void KopFehVor();

// sd_notify with the given assignments ("READY=1\nSTATUS=..."); nothing
// outside a unit of Type=notify.
void KopBen(const QString& zustand);

// Pings the watchdog from the event loop at half its interval, so a loop
// that hangs is restarted by systemd. Nothing without WatchdogSec=.
class KopWac : public QObject {
    Q_OBJECT
public:
    explicit KopWac(QObject* parent = nullptr);
    int intervallMs() const { return ms_; }

private:
    int ms_ = 0;
};
