// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interval scroll bars of the channel window. Keys move the handle the
// way the arrow points (Left/Down smaller by the small step, Right/Up
// larger, PageDown/PageUp by the large step, Home/End to the ends); with
// Shift an arrow moves it by 1 ms, and digits typed on the bar followed by
// Return set that many ms (Esc forgets them), so that every interval from
// 1 to 6000 ms can be set by keys. The
// value, as "250 ms", is the tooltip and the accessible description and
// follows every change, whoever makes it (also a blocked setValue from the
// model); a key change shows the tooltip at the handle, as a drag does.
#include <QLabel>
#include <QPointer>
#include <QScrollBar>

class ZeiScr : public QScrollBar {
    Q_OBJECT
public:
    explicit ZeiScr(QWidget* parent = nullptr);
    // What the bar sets, "Zeitintervall Eingangskanäle": its accessible name
    // is this with the value, "Zeitintervall Eingangskanäle 51 ms", so that
    // a screen reader says side and unit with every change.
    // The label over the bar, which names it for a screen reader, says the
    // same.
    void setZugNam(const QString& nam, QLabel* lbl = nullptr);

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void sliderChange(SliderChange change) override;

private:
    void WerZei(bool zeigen);
    QString zugNam_;
    QPointer<QLabel> zugLbl_;
    QString ziffern_;  // digits typed, not yet confirmed
};
