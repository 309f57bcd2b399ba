// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The q-quantile (0..1) of the values, nearest rank; without Qt, so the
// bare peer of the cycle benchmark can use it too.
#include <algorithm>
#include <cstddef>
#include <vector>

inline double Quantil(std::vector<double> w, double q)
{
    if (w.empty())
        return 0.0;
    std::sort(w.begin(), w.end());
    const auto i = static_cast<size_t>(std::min<double>(static_cast<double>(w.size() - 1),
                                                        q * static_cast<double>(w.size() - 1) + 0.5));
    return w[i];
}
