#pragma once
// The drawing of the Zeitverlauf: one strip per bit, grouped by channel,
// each group under a bus row with the byte in hexadecimal, drawn like a
// logic analyser, with a time axis on top. Wheel zooms around the mouse,
// dragging pans, a click puts the cursor whose values the label column
// shows. It paints only when asked (update()), so its owner sets the pace.
#include "recording/ZeiAuf.h"
#include "recording/ZeiExp.h"

#include <QWidget>

#include <functional>
#include <optional>

class ZeiBil : public QWidget {
    Q_OBJECT
public:
    static constexpr int ZeiHoe = 17;   // height of a row
    static constexpr int AchHoe = 26;   // height of the time axis
    static constexpr int LabBre = 250;  // width of the label column

    // jetzt: the monotonic clock, handed in so a test can hold time still.
    ZeiBil(const ZeiAuf& auf, const BitNam& namen, std::function<qint64()> jetzt, QWidget* parent = nullptr);

    // Live: the right edge follows the clock. Panning leaves it.
    bool live() const { return live_; }
    void liveSet(bool an);
    // The visible range: right edge and microseconds per pixel.
    qint64 rechts() const;
    double usProPx() const { return usProPx_; }
    void bereichSet(qint64 von, qint64 bis);  // shows [von, bis], not live
    void zoomen(double faktor, int x);        // > 1 zooms out, around pixel x of the traces
    void schieben(int px);                    // positive: later

    std::optional<qint64> cursor() const { return cursor_; }
    void cursorSet(std::optional<qint64> us);
    // The time at a pixel column of the widget.
    qint64 zeitBei(int x) const;
    int spurBre() const { return std::max(1, width() - LabBre); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void liveGeaendert(bool live);
    void cursorGeaendert();

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void Achse(QPainter& p, qint64 t0);
    void Spuren(QPainter& p, qint64 t0, qint64 t1);
    void Beschriftung(QPainter& p);

    const ZeiAuf& auf_;
    const BitNam& namen_;
    std::function<qint64()> jetzt_;
    bool live_ = true;
    qint64 rechts_ = 0;          // right edge when not live
    double usProPx_ = 2000.0;    // 2 s over 1000 pixels
    std::optional<qint64> cursor_;
    std::optional<QPoint> druck_;  // where a press began
    qint64 druckRechts_ = 0;
    bool gezogen_ = false;
};

// Row of a bit (0..31) and of a channel's bus row (kanal 0..3) from the top
// of the strips: each group is its bus row and its eight bits.
inline int BitZei(int index) { return (index / 8) * 9 + 1 + index % 8; }
inline int BusZei(int kanal) { return kanal * 9; }
