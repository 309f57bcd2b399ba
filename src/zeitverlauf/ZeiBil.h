// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing of the Zeitverlauf: one strip per bit, grouped by channel,
// each group under a bus row with the byte in hexadecimal, drawn like a
// logic analyser, with a time axis on top. Wheel zooms around the mouse,
// dragging pans, a click puts the cursor whose values the label column
// shows. Rows can be hidden and moved (context menu on a row's name, or
// keys on the selected strip). A new picture is drawn when its owner asks (anfordern()), on a
// thread of its own, so the owner sets the pace and the GUI thread only
// shows finished pictures.
#include "recording/ZeiAuf.h"
#include "recording/ZeiExp.h"
#include "zeitverlauf/ZeiMal.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QMenu;

class ZeiBil : public QWidget {
    Q_OBJECT
public:
    // jetzt: the monotonic clock, handed in so a test can hold time still.
    ZeiBil(const ZeiAuf& auf, const BitNam& namen, std::function<qint64()> jetzt, QWidget* parent = nullptr);
    ~ZeiBil() override;

    // Draws a new picture of the recording as it is now.
    void anfordern();
    // Pictures put on screen so far.
    int bilder() const { return bilder_; }

    // Live: the right edge follows the clock. Panning leaves it.
    bool live() const { return live_; }
    void liveSet(bool an);
    // The visible range: right edge and microseconds per pixel.
    qint64 rechts() const;
    double usProPx() const { return usProPx_; }
    void bereichSet(qint64 von, qint64 bis);  // shows [von, bis], not live
    void zoomen(double faktor, int x);        // > 1 zooms out, around pixel x of the traces
    void schieben(int px);                    // positive: later

    // Cursor A (a click) and cursor B (Shift+click). Setting one while the
    // view is live pauses it, so the cursor stays where it was set.
    std::optional<qint64> cursor() const { return cursor_; }
    void cursorSet(std::optional<qint64> us);
    std::optional<qint64> cursorB() const { return cursorB_; }
    void cursorBSet(std::optional<qint64> us);
    // The selected strip (bit 0..31): edges and measurements refer to it.
    int auswahl() const { return auswahl_; }
    void auswahlSet(int bit);
    // Rows shown and their order. The selection follows a strip that is
    // hidden to its nearest shown neighbour.
    const ZeiOrd& ordnung() const { return ord_; }
    void ordnungSet(const ZeiOrd& ord);
    bool spurVerbergen(int element);
    bool spurSchieben(int element, int richtung);
    void spurenZeigen();
    void spurenZuruecksetzen();
    // The menu of a row (bit 0..31 or bus SpuBus + k): hide, move, show
    // all. The caller shows it; it goes when closed.
    QMenu* spurMenue(int element);
    // The element in the row at a y of the widget, -1 outside the rows.
    int elementBei(int y) const;

    // Cursor A to the next (or previous) edge of the selected strip, from
    // cursor A or else from the view's edge; the view follows. False when
    // there is none.
    bool flankeSpringen(bool vor);
    // The same for cursor B (cursor A stays).
    bool flankeSpringenB(bool vor);
    // Cursor A to a time, the view moved so it is seen.
    void springen(qint64 us);
    // Shows the range between cursors A and B; false without both apart.
    bool abZeigen();
    // The change of the row at y nearest to pixel x, within Fang pixels: a
    // click lands on an edge there (Alt places the cursor freely).
    std::optional<qint64> fangen(int x, int y) const;
    static constexpr int Fang = 5;
    // What the time axis counts from: the window's start, the last trigger
    // of the recording, or cursor A. Without a trigger or a cursor, from
    // the start; nullTex() says which is in force.
    enum class Null { Start, Ausloeser, CursorA };
    Null null() const { return null_; }
    void nullSet(Null n);
    qint64 nullZeit() const;
    QString nullTex() const;
    // The visible range.
    std::pair<qint64, qint64> bereich() const;
    // The time at a pixel column of the widget.
    qint64 zeitBei(int x) const;
    int spurBre() const { return std::max(1, width() - LabBre); }

    // For the screen reader: a bit's name, and its value now or at cursor A
    // ("1", "1 am Cursor A", "keine Daten am Cursor A").
    QString bitName(int bit) const { return namen_[size_t(bit & 31)]; }
    QString bitTex(int bit) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void liveGeaendert(bool live);
    void cursorGeaendert();
    void auswahlGeaendert();
    void ordnungGeaendert();
    void nullGeaendert();
    // Keys on the drawing for the window's own markers: M sets one,
    // Shift+M removes one, Alt+arrows jump to the previous or next marker.
    void markeNeu();
    void markeWeg();
    void markeSpringen(bool vor);
    void messen();  // T: the selected strip into the measurement table, or out

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void contextMenuEvent(QContextMenuEvent* ev) override;

private:
    static constexpr int Baender = 3;
    void zeigen();
    void BanZei();
    double usMax() const;  // the zoom-out limit
    void OrdNeu();         // after a change of the rows
    int zoomMitte() const; // the pixel +/- zoom around

    const ZeiAuf& auf_;
    const BitNam& namen_;
    std::function<qint64()> jetzt_;
    bool live_ = true;
    qint64 rechts_ = 0;          // right edge when not live
    double usProPx_ = 5000.0;    // 5 s over 1000 pixels
    std::optional<qint64> cursor_, cursorB_;
    int auswahl_ = 0;
    ZeiOrd ord_;
    std::optional<QPoint> druck_;  // where a press began
    qint64 druckRechts_ = 0;
    bool gezogen_ = false;
    bool wahl_ = false;             // the press (with Ctrl) drags out a range to zoom to
    std::optional<int> wahlX_;      // where that range ends now
    Null null_ = Null::Start;
    std::pair<qint64, qint64> gezeigt_{0, 1};  // range of the picture asked for last
    QImage bild_;   // the picture on screen
    int band_ = 0;  // next band of it to show
    int bilder_ = 0;
    std::unique_ptr<ZeiRen> ren_;  // last: its thread ends before the rest goes
};
