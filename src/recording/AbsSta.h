// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The timing a side actually achieved, from its cycle time stamps: cycles
// per second, and the median and 99th percentile of the interval between
// cycles over the last seconds. Pure functions.
#include <QString>
#include <QtGlobal>

#include <deque>

struct AbsSta {
    bool laeuft = false;  // cycles came recently enough to speak of a rate
    int abstaende = 0;    // intervals the figures rest on
    double proSek = 0;    // cycles per second
    qint64 medianUs = 0;  // median interval
    qint64 p99Us = 0;     // 99th percentile (nearest rank)
};

// Over the stamps of the last fensterUs before jetzt (at least the last
// three stamps, if they are younger than 30 s). A side counts as stopped
// when no cycle came for twice the longest interval in the window, and at
// least 100 ms.
AbsSta AbsBer(const std::deque<qint64>& stempel, qint64 jetzt, qint64 fensterUs = 5'000'000);

// "Eingabe: 999,2 Zyklen/s · Abstand 1,00 ms (99 %: 1,13 ms)", or
// "Eingabe: keine Zyklen" for a side that does not run.
QString AbsTex(const QString& seite, const AbsSta& sta);

// A duration in German form: milliseconds with two decimals ("1,00 ms",
// "0,85 ms"), from 1 s seconds ("6,00 s"), below 10 us microseconds ("5 µs").
QString DauTex(qint64 us);
