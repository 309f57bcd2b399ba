// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clock the test moves by hand: every wake-up that falls due on the way
// runs at its own time, in order.
#include "programm/AblUhr.h"

#include <algorithm>
#include <optional>

class UhrTes final : public AblUhr {
public:
    qint64 jetztUs() const override { return jetzt_; }
    void weckenUm(qint64 us) override { faellig_ = us; }
    void ruhen() override { faellig_.reset(); }
    std::optional<qint64> faellig() const { return faellig_; }

    void vorstellenUs(qint64 us)
    {
        const qint64 ziel = jetzt_ + us;
        while (faellig_ && *faellig_ <= ziel) {
            jetzt_ = std::max(jetzt_, *faellig_);
            faellig_.reset();
            wecken();
        }
        jetzt_ = ziel;
    }
    void vorstellen(qint64 ms) { vorstellenUs(ms * 1000); }

private:
    qint64 jetzt_ = 1000000;
    std::optional<qint64> faellig_;
};
