// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture of the Zeitverlauf, drawn from a snapshot of the recording on
// a thread of its own: the GUI thread only copies the changes in view and
// shows finished pictures, so a frame never holds up the cycles for long.
#include "recording/ZeiAuf.h"
#include "recording/ZeiExp.h"
#include "zeitverlauf/ZeiOrd.h"

#include <QImage>
#include <QSize>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

inline constexpr int ZeiHoe = 17;   // height of a row
inline constexpr int AchHoe = 26;   // height of the time axis
inline constexpr int LabBre = 250;  // width of the label column

// Row of a bit (0..31) and of a channel's bus row (kanal 0..3) from the top
// of the strips as they first stand: each group its bus row and eight bits.
inline int BitZei(int index) { return (index / 8) * 9 + 1 + index % 8; }
inline int BusZei(int kanal) { return kanal * 9; }

// What one picture shows.
struct ZeiSch {
    std::vector<ZeiPun> pun;  // the change in force at t0, then every one up to t1
    std::vector<ZeiMar> mar;  // the markers in [t0, t1]
    qint64 t0 = 0, t1 = 1;    // visible range
    double usProPx = 1;
    qint64 beginn = 0, datenAb = 0, ende = 0;
    qint64 null = 0;                 // the time that is 0 on the axis
    std::optional<std::pair<qint64, qint64>> wahl;  // a range being dragged out
    BitNam namen;
    ZeiOrd ord;                     // rows shown and their order
    std::array<uint8_t, 4> wert{};  // shown in the label column
    bool bekannt = true;            // false: the cursor lies where no data are
    bool amCursor = false;
    QSize groesse;
    qreal dpr = 1;

    // Copies what [t0, t1] needs out of the recording.
    void aus(const ZeiAuf& auf);
};

// Draws a whole picture (without the cursor line) at the snapshot's size.
void ZeiMalen(QImage& bild, const ZeiSch& s);

class ZeiRen {
public:
    // fertig runs on the drawing thread after every finished picture.
    explicit ZeiRen(std::function<void()> fertig);
    ~ZeiRen();

    // The next picture to draw; a request not yet begun is replaced.
    void auftrag(ZeiSch s);
    // The latest finished picture (null before the first).
    QImage bild() const;

private:
    void lauf();

    std::function<void()> fertig_;
    mutable std::mutex mx_;
    std::condition_variable cv_;
    std::optional<ZeiSch> offen_;
    QImage bild_;
    bool ende_ = false;
    std::thread thr_;
};
