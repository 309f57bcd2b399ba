// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ModRah.h"

namespace {

uint16_t Wort(const QByteArray& d, int pos)
{
    return uint16_t((uint8_t(d[pos]) << 8) | uint8_t(d[pos + 1]));
}

}  // namespace

ModRah ModRahPru(const QByteArray& p)
{
    if (p.size() < 4)
        return {};
    if (Wort(p, 2) != 0)
        return {ModRahArt::Kaputt, 0};
    if (p.size() < 6)
        return {};
    const int laenge = Wort(p, 4);
    if (laenge < ModLaeMin || laenge > ModLaeMax)
        return {ModRahArt::Kaputt, 0};
    if (p.size() < 6 + laenge)
        return {};
    return {ModRahArt::Ganz, 6 + laenge};
}

ModStrErg ModStrVer(QByteArray& ein, QByteArray& aus, ModZug& zug, std::optional<uint8_t> einheit,
                    qsizetype ausMax)
{
    ModStrErg erg;
    qsizetype pos = 0;
    while (true) {
        if (aus.size() >= ausMax) {
            erg.voll = true;
            break;
        }
        // Views of the rest, so a buffer of many frames is not copied once
        // per frame.
        const QByteArray rest = QByteArray::fromRawData(ein.constData() + pos, ein.size() - pos);
        const ModRah r = ModRahPru(rest);
        if (r.art == ModRahArt::Kaputt) {
            erg.kaputt = true;
            break;
        }
        if (r.art == ModRahArt::Fehlt)
            break;
        const auto unit = uint8_t(rest[6]);
        ++erg.rahmen;
        pos += r.laenge;
        if (einheit && unit != *einheit)
            continue;
        const QByteArray antPdu = ModPduAnt(QByteArray(rest.constData() + ModKopLae, r.laenge - ModKopLae), zug);
        const int laenge = int(antPdu.size()) + 1;
        aus.append(rest.constData(), 4);  // transaction and protocol id, echoed
        aus.append(char(laenge >> 8));
        aus.append(char(laenge & 0xFF));
        aus.append(char(unit));
        aus.append(antPdu);
    }
    ein.remove(0, pos);
    return erg;
}
