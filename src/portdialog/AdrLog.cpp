// SPDX-License-Identifier: GPL-3.0-or-later
#include "portdialog/AdrLog.h"

#include <QStringEncoder>

int16_t AdrDezWer(const QString& text)
{
    uint32_t wert = 0;
    for (QChar c : text) {
        int ziffer;
        if (c >= u'0' && c <= u'9')
            ziffer = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            ziffer = c.unicode() - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            ziffer = c.unicode() - u'a' + 10;
        else
            break;
        wert = ((wert << 4) | static_cast<uint32_t>(ziffer)) & 0xFFFFu;
    }
    return static_cast<int16_t>(static_cast<uint16_t>(wert));
}

QString AdrGro(const QString& text)
{
    QString gro;
    gro.reserve(text.size());
    for (QChar c : text) {
        const QChar g = c.toUpper();
        bool nimm = g != c;
        if (nimm && g.unicode() >= 0x80) {
            QStringEncoder enc("windows-1252");
            (void)QByteArray(enc.encode(QStringView(&g, 1)));
            nimm = !enc.hasError();
        }
        gro.append(nimm ? g : c);
    }
    return gro;
}

AdrNeu AdrNeuEin(const QString& eingabe)
{
    QString feld = AdrGro(eingabe);
    if (feld.size() > 4)
        feld = AdrStd;
    // The length is taken once; after a reset the rest of the default passes.
    const qsizetype n = feld.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i < feld.size() && UngHexZei.contains(feld.at(i)))
            feld = AdrStd;
    }
    QString adr = feld;
    while (adr.size() < 4)
        adr.prepend(QLatin1Char('0'));
    return {feld, adr, AdrDezTex(adr)};
}
