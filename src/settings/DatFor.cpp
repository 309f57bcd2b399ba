// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DatFor.h"

#include "shared/KodWin.h"

#include <QList>
#include <QStringEncoder>
#include <cmath>

namespace {

const char* const KodNam = "windows-1252";
const QString ZeiEnd = QStringLiteral("\r\n");

QString Zeile(QString tex)
{
    ZeiAuf(tex);
    return tex;
}

bool Leer(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool Ziffer(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

void ZeiAuf(QString& TexZei)
{
    if (TexZei.size() < ZeiLan)
        TexZei.append(QString(ZeiLan - TexZei.size(), u' '));
    TexZei.append(ZeiEnd);
}

QString ProEinTexBau(const QString& AdrParSch, const QString& EinAutWer, const QString& AusAutWer,
                     const QString& TimEinWer, const QString& TimAusWer)
{
    const std::array<std::pair<QString, QString>, 5> abschnitte = {{
        {QStringLiteral("[Adresse der parallelen Schnittstelle]"), AdrParSch},
        {QStringLiteral("[Automatikbetrieb für den Eingangskanal]"), EinAutWer},
        {QStringLiteral("[Automatikbetrieb für den Ausgangskanal]"), AusAutWer},
        {QStringLiteral("[Zeitintervall Eingangskanal Automatik]"), TimEinWer},
        {QStringLiteral("[Zeitintervall Ausgangskanal Automatik]"), TimAusWer},
    }};
    QString tex;
    for (const auto& [kopf, wert] : abschnitte)
        tex += Zeile(kopf) + Zeile(wert) + ZeiEnd;
    return tex;
}

KanBelErg KanBelBau(const KanNamen& namen)
{
    static const std::array<QString, 4> kopf = {
        QStringLiteral("[Eingangskanal 0]"), QStringLiteral("[Eingangskanal 1]"),
        QStringLiteral("[Ausgangskanal 0]"), QStringLiteral("[Ausgangskanal 1]")};
    static const std::array<QString, 4> vor = {
        QStringLiteral("E0."), QStringLiteral("E1."), QStringLiteral("A0."), QStringLiteral("A1.")};

    KanBelErg erg;
    for (size_t b = 0; b < 4; ++b) {
        QString block = Zeile(kopf[b]);
        for (size_t i = 0; i < 8; ++i) {
            const QString zei = vor[b] + QString::number(i) + QStringLiteral(" = ") + namen[b][i];
            // Characters first: a character outside the BMP counts twice in
            // the length, and the user should hear about the real problem.
            const QString fal = NichtDarstZei(zei);
            if (!fal.isEmpty()) {
                erg.feh = KanBelFeh::NichtDarst;
                erg.TexZei = zei;
                erg.falZei = fal;
                return erg;
            }
            if (zei.size() > ZeiLan) {
                erg.feh = KanBelFeh::ZuLang;
                erg.TexZei = zei;
                return erg;
            }
            block += Zeile(zei);
        }
        erg.KanBel[b] = block;
    }
    erg.KanBelGes = erg.KanBel[0] + erg.KanBel[1] + erg.KanBel[2] + erg.KanBel[3];
    return erg;
}

QString NichtDarstZei(const QString& text)
{
    {
        QStringEncoder enc(KodNam);
        [[maybe_unused]] const QByteArray byt = enc.encode(text);
        if (!enc.hasError() && !text.contains(u'\r') && !text.contains(u'\n'))
            return {};
    }
    QString fal;
    for (const char32_t cp : text.toUcs4()) {
        const QString zei = QString::fromUcs4(&cp, 1);
        QStringEncoder enc(KodNam);
        [[maybe_unused]] const QByteArray byt = enc.encode(zei);
        const bool bruch = cp == U'\r' || cp == U'\n';
        if ((enc.hasError() || bruch) && !fal.contains(zei))
            fal += zei;
    }
    return fal;
}

std::optional<QByteArray> DatByt(const QString& text)
{
    QStringEncoder enc(KodNam);
    QByteArray byt = enc.encode(text + ZeiEnd);
    if (enc.hasError())
        return std::nullopt;
    return byt;
}

QString DatBytTex(const QByteArray& byt)
{
    QString tex = KodWinLes(byt);
    tex.remove(u'\r');
    tex.remove(u'\n');
    return tex;
}

QString TeiTex(const QString& tex, int start, int anz)
{
    if (start < 1 || anz <= 0 || start > tex.size())
        return {};
    return tex.mid(start - 1, anz);
}

ProEinFel ProEinFelLes(const QString& tex)
{
    return {TeiTex(tex, 49, 4), TeiTex(tex, 145, 1), TeiTex(tex, 241, 1), TeiTex(tex, 337, 4),
            TeiTex(tex, 433, 4)};
}

QString KanNamLes(const QString& KanBelTex, int b, int i)
{
    return TeiTex(KanBelTex, 56 + ZeiLan * (9 * b + i), 40);
}

std::optional<int16_t> WerZah(const QString& tex)
{
    QString s;
    s.reserve(tex.size());
    for (QChar c : tex)
        if (!Leer(c))
            s.append(c);

    QByteArray zahl;
    qsizetype p = 0;
    const qsizetype n = s.size();
    if (p < n && (s[p] == u'+' || s[p] == u'-')) {
        if (s[p] == u'-')
            zahl += '-';
        ++p;
    }
    bool ziffern = false;
    bool punkt = false;
    int ganz = 0;   // significant digits before the point
    int null = 0;   // zeros after the point before the first significant digit
    bool sig = false;
    for (; p < n; ++p) {
        if (Ziffer(s[p])) {
            zahl += char(s[p].unicode());
            ziffern = true;
            if (s[p] != u'0')
                sig = true;
            if (!punkt && sig)
                ++ganz;
            else if (punkt && !sig)
                ++null;
        } else if (s[p] == u'.' && !punkt) {
            zahl += '.';
            punkt = true;
        } else {
            break;
        }
    }
    if (!ziffern || !sig)
        return int16_t(0);
    int hoch = 0;
    if (p < n && QStringLiteral("eEdD").contains(s[p])) {
        qsizetype q = p + 1;
        bool minus = false;
        if (q < n && (s[q] == u'+' || s[q] == u'-'))
            minus = s[q++] == u'-';
        const qsizetype anf = q;
        while (q < n && Ziffer(s[q])) {
            hoch = qMin(hoch * 10 + (s[q].unicode() - '0'), 1000000);
            ++q;
        }
        if (q == anf)  // "2E" is just 2
            hoch = 0;
        else if (minus)
            hoch = -hoch;
    }
    // The value lies in [10^(lage-1), 10^lage); decide the far ends before
    // converting, so the conversion never overflows or underflows.
    const int lage = (ganz > 0 ? ganz : -null) + hoch;
    if (lage > 5)
        return std::nullopt;
    if (lage < -5)
        return int16_t(0);
    zahl += 'e' + QByteArray::number(hoch);

    bool ok = false;
    const double wert = zahl.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const double unten = std::floor(wert);
    const double rest = wert - unten;
    double rund = unten;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(unten, 2.0) != 0.0))
        rund = unten + 1.0;
    if (rund < -32768.0 || rund > 32767.0)
        return std::nullopt;
    return static_cast<int16_t>(rund);
}
