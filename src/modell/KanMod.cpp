// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/KanMod.h"

#include "bus/KanZyk.h"
#include "modell/MonUhr.h"
#include "shared/FarInd.h"
#include "shared/WerTex.h"

#include <utility>

KanMod::KanMod(ModBus& bus, QObject* parent)
    : QObject(parent),
      bus_(bus),
      ein_([this] { einZyk(); }, QStringLiteral("timKanEin"), this),
      aus_([this] { ausZyk(); }, QStringLiteral("timKanAus"), this)
{
    ein_.partnerSet(&aus_);
    aus_.partnerSet(&ein_);
    for (auto& kanal : far_)
        kanal.fill(FarWei);
    dez_.fill(QStringLiteral("0"));
    hex_.fill(QStringLiteral("00"));
}

KanMod::~KanMod() = default;

int16_t KanMod::farbe(Kanal k, int16_t bit) const
{
    return bitOk(bit) ? far_[idx(k)][size_t(bit)] : FarWei;
}

uint8_t KanMod::wert(Kanal k) const
{
    unsigned w = 0;
    for (size_t i = 0; i < 8; ++i)
        if (far_[idx(k)][i] != FarWei)
            w |= 1u << i;
    return static_cast<uint8_t>(w);
}

QString KanMod::name(Kanal k, int16_t bit) const
{
    return bitOk(bit) ? nam_[idx(k)][size_t(bit)] : QString();
}

void KanMod::nameSet(Kanal k, int16_t bit, const QString& name)
{
    if (!bitOk(bit) || nam_[idx(k)][size_t(bit)] == name)
        return;
    nam_[idx(k)][size_t(bit)] = name;
    emit nameGeaendert(k, bit);
}

void KanMod::AnzFarSet(Kanal k, int16_t bit, int16_t farbe)
{
    if (!bitOk(bit))
        return;
    int16_t& f = far_[idx(k)][size_t(bit)];
    if (f == farbe)
        return;
    f = farbe;
    emit farbeGeaendert(k, bit, farbe);
}

void KanMod::DezAnzSet(Kanal k, const QString& text)
{
    if (dez_[idx(k)] == text)
        return;
    dez_[idx(k)] = text;
    emit anzeigeGeaendert(k);
}

void KanMod::HexAnzSet(Kanal k, const QString& text)
{
    if (hex_[idx(k)] == text)
        return;
    hex_[idx(k)] = text;
    emit anzeigeGeaendert(k);
}

void KanMod::DatWerAnz()
{
    for (Kanal k : {Kanal::E0, Kanal::E1, Kanal::A0, Kanal::A1}) {
        const int w = wert(k);
        DezAnzSet(k, DezTex(w));
        HexAnzSet(k, HexTex(w));
    }
}

void KanMod::ausBitKli(Kanal k, int16_t bit)
{
    if (!bitOk(bit) || (k != Kanal::A0 && k != Kanal::A1))
        return;
    const int16_t f = farbe(k, bit);
    if (f == FarBla)
        AnzFarSet(k, bit, FarWei);
    else if (f == FarWei)
        AnzFarSet(k, bit, FarBla);
    DatWerAnz();
}

void KanMod::einBitKli(Kanal k, int16_t bit)
{
    if (!bitOk(bit) || (k != Kanal::E0 && k != Kanal::E1))
        return;
    // What was read from the module is cleared in both input channels; the
    // user's red marks stay.
    for (int16_t j = 0; j < 8; ++j) {
        if (farbe(Kanal::E0, j) == FarBla)
            AnzFarSet(Kanal::E0, j, FarWei);
        if (farbe(Kanal::E1, j) == FarBla)
            AnzFarSet(Kanal::E1, j, FarWei);
    }
    const int16_t f = farbe(k, bit);
    if (f == FarRot)
        AnzFarSet(k, bit, FarWei);
    else if (f == FarWei)
        AnzFarSet(k, bit, FarRot);
    DatWerAnz();
}

void KanMod::ausWertSet(Kanal k, uint8_t wert)
{
    if (k != Kanal::A0 && k != Kanal::A1)
        return;
    for (int16_t i = 0; i < 8; ++i)
        AnzFarSet(k, i, (wert >> i) & 1 ? FarBla : FarWei);
    DatWerAnz();
}

void KanMod::einLoe()
{
    for (int16_t j = 0; j < 8; ++j) {
        AnzFarSet(Kanal::E0, j, FarWei);
        AnzFarSet(Kanal::E1, j, FarWei);
    }
    DatWerAnz();
}

void KanMod::ausLoe()
{
    for (int16_t j = 0; j < 8; ++j) {
        AnzFarSet(Kanal::A0, j, FarWei);
        AnzFarSet(Kanal::A1, j, FarWei);
    }
    DatWerAnz();
}

void KanMod::einZyk()
{
    const qint64 t = MonUs();
    EinKanAkt(bus_, *this);
    zykMel(Seite::Ein, t);
}

void KanMod::ausZyk()
{
    const qint64 t = MonUs();
    AusKanAkt(bus_, *this);
    zykMel(Seite::Aus, t);
}

void KanMod::zykMel(Seite s, qint64 zeitUs)
{
    emit zykGelaufen(s, wert(Kanal::E0), wert(Kanal::E1), wert(Kanal::A0), wert(Kanal::A1), zeitUs);
}

void KanMod::belegen()
{
    if (++bel_ == 1)
        emit belegtGeaendert(true);
}

void KanMod::freigeben()
{
    if (bel_ == 0)
        return;  // one release too many: ignored, as a pause is
    if (--bel_ == 0)
        emit belegtGeaendert(false);
}

bool KanMod::ausFernSet(Kanal k, uint8_t wert)
{
    if (belegt() || (k != Kanal::A0 && k != Kanal::A1))
        return false;
    ausWertSet(k, wert);
    if (umL_)
        umL_(k, wert);
    else if (!aus_.laeuft())
        ausZyk();
    return true;
}

void KanMod::ausUmleiten(std::function<void(Kanal, uint8_t)> f)
{
    umL_ = std::move(f);
}

void KanMod::einFernLes()
{
    if (!belegt() && !umL_ && !ein_.laeuft())
        einZyk();
}
