#pragma once
// The small drawn controls of the channel window: the circular bit
// indicator, the transparent click area over it, the framed rectangles and
// the thin lines; and the wake-up that keeps the two cycle timers on time.
#include <QColor>
#include <QWidget>
#include <cstdint>

class QSocketNotifier;
class QTimer;

// Circular bit indicator: a circle in its box, black border, filled with a
// palette colour. It takes no mouse input; the click area above it does.
class KreAnz : public QWidget {
    Q_OBJECT
public:
    explicit KreAnz(QWidget* parent = nullptr);

    int16_t farbe() const { return farbe_; }
    // Setting the colour it already has does nothing, not even a repaint.
    void setFarbe(int16_t farbe);
    // The colour of what lies under the box. With it the indicator paints
    // its whole box, so a change of colour repaints the indicator alone and
    // not the group frame below it.
    void setGrund(const QColor& grund);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int16_t farbe_;
    QColor grund_;
};

// Transparent, borderless area that receives the clicks meant for the
// indicator below it.
class KliFla : public QWidget {
    Q_OBJECT
public:
    explicit KliFla(QWidget* parent = nullptr);

signals:
    void geklickt();

protected:
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;

private:
    bool gedrueckt_ = false;
};

// Filled rectangle with a black border of a given width in pixels.
class RecFor : public QWidget {
    Q_OBJECT
public:
    RecFor(const QColor& fuellung, int rand, QWidget* parent = nullptr);

    QColor fuellung() const { return fuellung_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fuellung_;
    int rand_;
};

// A thin black line: a widget one pixel high or wide.
class Lin : public QWidget {
    Q_OBJECT
public:
    explicit Lin(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Keeps a running QTimer on its schedule at short intervals. Qt's event loop
// rounds every wait up to a whole millisecond, counted from the moment it
// starts waiting; a 1 ms timer therefore ticks every 1 ms plus whatever the
// program did since the last tick (about 1.15 ms, 870 ticks per second).
// This wakes the event loop with a periodic kernel timer just after each
// tick falls due, so the timer ticks on time. The ticks themselves stay the
// QTimer's: nothing is stored up or added, a tick that falls due while a
// cycle runs still comes only after it. Where the system has no timerfd it
// does nothing and the timer runs as Qt runs it.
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
