// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeitverlauf/ZeiOrd.h"

#include <algorithm>

namespace {
std::array<uint8_t, SpuAnz> Ursprung()
{
    std::array<uint8_t, SpuAnz> f{};
    size_t n = 0;
    for (int k = 0; k < 4; ++k) {
        f[n++] = uint8_t(SpuBus + k);
        for (int b = 0; b < 8; ++b)
            f[n++] = uint8_t(k * 8 + b);
    }
    return f;
}
}  // namespace

ZeiOrd::ZeiOrd() : folge_(Ursprung())
{
    neu();
}

void ZeiOrd::neu()
{
    zeilen_ = 0;
    zeile_.fill(-1);
    for (uint8_t e : folge_)
        if (!aus_[size_t(e)])
            zeile_[size_t(e)] = int8_t(zeilen_++);
}

int ZeiOrd::element(int zeile) const
{
    if (zeile < 0 || zeile >= zeilen_)
        return -1;
    const auto* e = std::find(zeile_.begin(), zeile_.end(), int8_t(zeile));
    return int(e - zeile_.begin());
}

std::vector<int> ZeiOrd::bits() const
{
    std::vector<int> b;
    for (uint8_t e : folge_)
        if (e < SpuBus && !aus_[size_t(e)])
            b.push_back(e);
    return b;
}

int ZeiOrd::nachbarBit(int bit, int schritt) const
{
    const int ab = zeile(bit);
    if (ab < 0)
        return -1;
    for (int z = ab + schritt; z >= 0 && z < zeilen_; z += schritt)
        if (const int e = element(z); e < SpuBus)
            return e;
    return -1;
}

bool ZeiOrd::verbergen(int element)
{
    if (verborgen(element))
        return false;
    if (element < SpuBus && bits().size() <= 1)
        return false;
    aus_[size_t(element)] = true;
    neu();
    return true;
}

bool ZeiOrd::schieben(int element, int richtung)
{
    if (verborgen(element) || (richtung != 1 && richtung != -1))
        return false;
    const auto i = std::find(folge_.begin(), folge_.end(), uint8_t(element)) - folge_.begin();
    // The next shown element that way; the hidden ones between keep their
    // place relative to the rest.
    for (auto j = i + richtung; j >= 0 && j < SpuAnz; j += richtung) {
        if (aus_[size_t(folge_[size_t(j)])])
            continue;
        std::swap(folge_[size_t(i)], folge_[size_t(j)]);
        neu();
        return true;
    }
    return false;
}

void ZeiOrd::alleZeigen()
{
    aus_.fill(false);
    neu();
}

void ZeiOrd::zuruecksetzen()
{
    folge_ = Ursprung();
    alleZeigen();
}

bool ZeiOrd::ursprung() const
{
    return folge_ == Ursprung() && !etwasVerborgen();
}
