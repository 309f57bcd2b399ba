#include "windows/HilTex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <array>

namespace {

QString Verbinden(const QString& ver, const QString& name)
{
    if (ver.endsWith(QLatin1Char('/')))
        return ver + name;
    return ver + QLatin1Char('/') + name;
}

// The bytes 0x80..0x9F where Windows-1252 differs from Latin-1; the five
// unassigned ones stay as their C1 code points, as Windows maps them.
constexpr std::array<char16_t, 32> Cp1252Hoch = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString HilDatPfa(const QString& proVer, const QString& name)
{
    const QString neben = Verbinden(proVer, name);
    if (QFileInfo::exists(neben))
        return neben;
    const QString inst = QDir::cleanPath(Verbinden(proVer, QStringLiteral("../share/yrn-win/") + name));
    if (QFileInfo::exists(inst))
        return inst;
    return neben;
}

QString HilDek(const QByteArray& daten)
{
    QStringDecoder dek("windows-1252");
    if (dek.isValid()) {
        QString t = dek.decode(daten);
        if (!dek.hasError())
            return t;
    }
    QString t;
    t.reserve(daten.size());
    for (char c : daten) {
        const auto b = static_cast<unsigned char>(c);
        t.append(b >= 0x80 && b <= 0x9F ? QChar(Cp1252Hoch[b - 0x80]) : QChar(b));
    }
    return t;
}

QString HilTexAus(const QByteArray& daten)
{
    const QString quelle = HilDek(daten);
    QString text;
    // Each line grows by a blank in front and CR LF behind; a first guess
    // at the size, the string still grows geometrically where it is short.
    text.reserve(quelle.size() + quelle.size() / 2 + 3);
    const qsizetype n = quelle.size();
    qsizetype anf = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = quelle.at(i);
        if (c == u'\r' || c == u'\n') {
            text += QLatin1Char(' ');
            text += QStringView(quelle).mid(anf, i - anf);
            text += QLatin1String("\r\n");
            if (c == u'\r' && i + 1 < n && quelle.at(i + 1) == u'\n')
                ++i;
            anf = ++i;
            continue;
        }
        ++i;
    }
    if (anf < n) {
        text += QLatin1Char(' ');
        text += QStringView(quelle).mid(anf);
        text += QLatin1String("\r\n");
    }
    return text;
}

HilLad HilTexLes(const QString& pfad)
{
    QFile datei(pfad);
    if (!datei.exists())
        return {false, QStringLiteral("Die Hilfedatei %1 wurde nicht gefunden.").arg(QDir::toNativeSeparators(pfad))};
    if (!datei.open(QIODevice::ReadOnly))
        return {false,
                QStringLiteral("Die Hilfedatei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(pfad))};
    const QByteArray daten = datei.readAll();
    if (datei.error() != QFileDevice::NoError)
        return {false,
                QStringLiteral("Die Hilfedatei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(pfad))};
    return {true, HilTexAus(daten)};
}
