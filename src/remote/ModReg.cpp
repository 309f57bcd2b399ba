// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ModReg.h"

#include <cmath>

namespace {

uint16_t Wort(const QByteArray& d, int pos)
{
    return uint16_t((uint8_t(d[pos]) << 8) | uint8_t(d[pos + 1]));
}

void WorAnh(QByteArray& d, uint16_t w)
{
    d.append(char(w >> 8));
    d.append(char(w & 0xFF));
}

// The 16 bits of a bit table: bit i of the first byte is entry i.
uint16_t BitTab(ModTab tab, const ModSta& s)
{
    return tab == ModTab::Spulen ? uint16_t(s.a0 | (s.a1 << 8)) : uint16_t(s.e0 | (s.e1 << 8));
}

uint16_t RegWer(ModTab tab, int adr, const ModSta& s)
{
    if (tab == ModTab::HalReg)
        return adr == 0 ? s.a0 : adr == 1 ? s.a1 : adr == 3 ? s.waeMs : adr == 4 ? s.waeArt : 0;  // 2 reads 0
    switch (adr) {
    case 0: return s.e0;
    case 1: return s.e1;
    case 2: return s.einRate;
    case 3: return s.ausRate;
    case 4: return s.proSch;
    case 5: return s.proZus;
    default: return s.waeZus;
    }
}

// A value a holding register takes: a byte for A0 and A1, a command for 2.
bool RegOk(int adr, uint16_t w)
{
    switch (adr) {
    case 2: return w >= ModBefMin && w <= ModBefMax;
    case 3: return w == 0 || (w >= ModWacMin && w <= ModWacMax);
    case 4: return w <= 1;
    default: return w <= 255;
    }
}

ModAnf Aus(ModAnf a, uint8_t code)
{
    a.ausnahme = code;
    a.werte.clear();
    return a;
}

}  // namespace

int ModTabGro(ModTab tab)
{
    switch (tab) {
    case ModTab::Spulen:
    case ModTab::EinBits: return 16;
    case ModTab::HalReg: return 5;
    case ModTab::EinReg: return 7;
    }
    return 0;
}

ModAnf ModAnfLes(uint8_t fkt, const QByteArray& d)
{
    ModAnf a;
    a.fkt = fkt;
    switch (fkt) {
    case ModFktSpuLes:
    case ModFktBitLes:
    case ModFktHalLes:
    case ModFktEinLes: {
        const bool bits = fkt == ModFktSpuLes || fkt == ModFktBitLes;
        a.tab = fkt == ModFktSpuLes   ? ModTab::Spulen
                : fkt == ModFktBitLes ? ModTab::EinBits
                : fkt == ModFktHalLes ? ModTab::HalReg
                                      : ModTab::EinReg;
        if (d.size() != 4)
            return Aus(a, ModAusWer);
        a.adr = Wort(d, 0);
        a.anz = Wort(d, 2);
        if (a.anz < 1 || a.anz > (bits ? 2000 : 125))
            return Aus(a, ModAusWer);
        break;
    }
    case ModFktSpuSch:
    case ModFktRegSch: {
        a.tab = fkt == ModFktSpuSch ? ModTab::Spulen : ModTab::HalReg;
        a.schreiben = true;
        if (d.size() != 4)
            return Aus(a, ModAusWer);
        a.adr = Wort(d, 0);
        a.anz = 1;
        const uint16_t w = Wort(d, 2);
        if (fkt == ModFktSpuSch && w != 0xFF00 && w != 0x0000)
            return Aus(a, ModAusWer);
        if (a.adr >= ModTabGro(a.tab))
            return Aus(a, ModAusAdr);
        if (fkt == ModFktRegSch && !RegOk(a.adr, w))
            return Aus(a, ModAusWer);
        a.werte = {uint16_t(fkt == ModFktSpuSch ? (w ? 1 : 0) : w)};
        return a;
    }
    case ModFktSpuMeh:
    case ModFktRegMeh: {
        const bool bits = fkt == ModFktSpuMeh;
        a.tab = bits ? ModTab::Spulen : ModTab::HalReg;
        a.schreiben = true;
        if (d.size() < 5)
            return Aus(a, ModAusWer);
        a.adr = Wort(d, 0);
        a.anz = Wort(d, 2);
        const int bytes = uint8_t(d[4]);
        if (a.anz < 1 || a.anz > (bits ? 0x7B0 : 0x7B) || bytes != (bits ? (a.anz + 7) / 8 : 2 * a.anz)
            || d.size() != 5 + bytes)
            return Aus(a, ModAusWer);
        if (a.adr + a.anz > ModTabGro(a.tab))
            return Aus(a, ModAusAdr);
        for (int i = 0; i < a.anz; ++i) {
            const uint16_t w = bits ? uint16_t((uint8_t(d[5 + i / 8]) >> (i % 8)) & 1) : Wort(d, 5 + 2 * i);
            if (!bits && !RegOk(a.adr + i, w))
                return Aus(a, ModAusWer);
            a.werte.push_back(w);
        }
        return a;
    }
    default:
        return Aus(a, ModAusFkt);
    }
    if (a.adr + a.anz > ModTabGro(a.tab))
        return Aus(a, ModAusAdr);
    return a;
}

bool ModEinNoe(const ModAnf& a)
{
    if (a.ausnahme || a.schreiben)
        return false;
    return a.tab == ModTab::EinBits || (a.tab == ModTab::EinReg && a.adr < 2);
}

ModSta ModSchAnw(const ModAnf& a, ModSta s)
{
    if (a.ausnahme || !a.schreiben)
        return s;
    if (a.tab == ModTab::Spulen) {
        uint16_t bits = BitTab(ModTab::Spulen, s);
        for (size_t i = 0; i < a.werte.size(); ++i) {
            const unsigned b = a.adr + unsigned(i);
            bits = a.werte[i] ? uint16_t(bits | (1u << b)) : uint16_t(bits & ~(1u << b));
        }
        s.a0 = uint8_t(bits & 0xFF);
        s.a1 = uint8_t(bits >> 8);
    } else {
        for (size_t i = 0; i < a.werte.size(); ++i)
            if (a.adr + i < 2)
                (a.adr + i == 0 ? s.a0 : s.a1) = uint8_t(a.werte[i]);
    }
    return s;
}

QByteArray ModAntDat(const ModAnf& a, const QByteArray& anfDat, const ModSta& s)
{
    QByteArray d;
    if (a.ausnahme)
        return d;
    switch (a.fkt) {
    case ModFktSpuLes:
    case ModFktBitLes: {
        const uint16_t bits = uint16_t(BitTab(a.tab, s) >> a.adr);
        const int bytes = (a.anz + 7) / 8;
        d.append(char(bytes));
        for (int i = 0; i < bytes; ++i) {
            const unsigned rest = a.anz - 8u * unsigned(i);
            const unsigned maske = rest >= 8 ? 0xFFu : (1u << rest) - 1;
            d.append(char((bits >> (8 * i)) & maske));
        }
        return d;
    }
    case ModFktHalLes:
    case ModFktEinLes:
        d.append(char(2 * a.anz));
        for (int i = 0; i < a.anz; ++i)
            WorAnh(d, RegWer(a.tab, a.adr + i, s));
        return d;
    case ModFktSpuSch:
    case ModFktRegSch:
        return anfDat;  // the echo of the request
    default:
        WorAnh(d, a.adr);
        WorAnh(d, a.anz);
        return d;
    }
}

uint16_t ModRatReg(double zykProSek)
{
    if (!(zykProSek > 0))
        return 0;
    return zykProSek >= 65535 ? uint16_t(65535) : uint16_t(std::lround(zykProSek));
}

namespace {

QByteArray PduAnt(const ModAnf& anf, const QByteArray& daten, ModZug& zug, bool& geschrieben)
{
    const auto ausnahme = [&anf](uint8_t code) {
        QByteArray a;
        a.append(char(anf.fkt | 0x80));
        a.append(char(code));
        return a;
    };
    if (anf.schreiben && !zug.darfSchreiben())
        return ausnahme(ModAusFkt);
    if (anf.ausnahme)
        return ausnahme(anf.ausnahme);
    if (anf.schreiben) {
        // Refused before anything changes, so "busy" never leaves half a
        // write behind.
        if (zug.belegt())
            return ausnahme(ModAusBel);
        const ModSta alt = zug.stand();
        const ModSta neu = ModSchAnw(anf, alt);
        const unsigned ende = unsigned(anf.adr) + anf.anz;  // one past the last entry written
        const bool reg = anf.tab == ModTab::HalReg;
        const bool a0 = reg ? anf.adr == 0 : anf.adr < 8;
        const bool a1 = reg ? anf.adr <= 1 && ende > 1 : ende > 8;
        const bool bef = reg && anf.adr <= 2 && ende > 2;
        const auto wert = [&anf](unsigned r) { return anf.werte[r - anf.adr]; };
        std::optional<uint16_t> waeMs, waeArt;
        if (reg && anf.adr <= 3 && ende > 3)
            waeMs = wert(3);
        if (reg && ende > 4)
            waeArt = wert(4);
        // The whole request is judged before any of it is applied: a command
        // that cannot be carried out, or a watchdog without a safe state to
        // fall to, leaves the outputs of the same request unwritten.
        if ((bef && !zug.befehlMoe(wert(2))) || (waeMs && *waeMs != 0 && !alt.waeMoe))
            return ausnahme(ModAusGer);
        if (a0 || a1) {
            zug.ausSet(a0, a1, neu);
            geschrieben = true;
        }
        // The command comes after the outputs of the same request.
        if (bef && !zug.befehl(wert(2)))
            return ausnahme(ModAusGer);
        if (waeMs || waeArt)
            zug.waechterSet(waeMs, waeArt);
    } else if (ModEinNoe(anf)) {
        zug.einLes();
    }
    QByteArray a;
    a.append(char(anf.fkt));
    a.append(ModAntDat(anf, daten, zug.stand()));
    return a;
}

}  // namespace

QByteArray ModPduAnt(const QByteArray& pdu, ModZug& zug)
{
    if (pdu.isEmpty())
        return {};
    const auto fkt = uint8_t(pdu[0]);
    const QByteArray daten = pdu.mid(1);
    const ModAnf anf = ModAnfLes(fkt, daten);
    bool geschrieben = false;
    QByteArray a = PduAnt(anf, daten, zug, geschrieben);
    // After the outputs were written: the watchdog arms on the first write.
    zug.gehoert(geschrieben);
    return a;
}
