#pragma once
// Keeps a running QTimer on its schedule at short intervals. Qt's event loop
// rounds every wait up to a whole millisecond, counted from the moment it
// starts waiting; a 1 ms timer therefore ticks every 1 ms plus whatever the
// program did since the last tick (about 1.15 ms, 870 ticks per second).
// This wakes the event loop with a periodic kernel timer just after each
// tick falls due, so the timer ticks on time. The ticks themselves stay the
// QTimer's: nothing is stored up or added, a tick that falls due while a
// cycle runs still comes only after it. Where the system has no timerfd it
// does nothing and the timer runs as Qt runs it.
#include <QObject>

class QSocketNotifier;
class QTimer;

class TakWec : public QObject {
    Q_OBJECT
public:
    explicit TakWec(QTimer* tim);  // a child of the timer it wakes for
    ~TakWec() override;

    // After the timer has been started: wake at every tick from now on.
    void starten();
    // The timer stopped.
    void anhalten();
    bool aktiv() const;

private:
    void wecken();

    QTimer* tim_;
    int fd_ = -1;
    QSocketNotifier* not_ = nullptr;
    int intervall_ = 0;  // interval the kernel timer was set for
};
