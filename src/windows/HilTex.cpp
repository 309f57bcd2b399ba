// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/HilTex.h"

#include "shared/DatLesOef.h"
#include "shared/KodWin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

QString HilDatPfa(const QString& proVer, const QString& name)
{
    const QString neben = QDir(proVer).filePath(name);
    if (QFileInfo::exists(neben))
        return neben;
    const QString inst = QDir::cleanPath(QDir(proVer).filePath(QStringLiteral("../share/yrn-win/") + name));
    if (QFileInfo::exists(inst))
        return inst;
    return neben;
}

QString HilDek(const QByteArray& daten) { return KodWinLes(daten); }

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
    const QString anz = QDir::toNativeSeparators(pfad);
    const DatOef oef = DatLesOef(pfad);
    if (!oef.datei) {
        if (oef.fehler == ENOENT)
            return {false, QStringLiteral("Die Hilfedatei %1 wurde nicht gefunden.").arg(anz)};
        return {false, QStringLiteral("Die Hilfedatei %1 kann nicht gelesen werden.").arg(anz)};
    }
    // One byte more than is shown tells whether the file goes on.
    QByteArray daten;
    if (!DatBisLes(*oef.datei, HilMax + 1, daten))
        return {false, QStringLiteral("Die Hilfedatei %1 kann nicht gelesen werden.").arg(anz)};
    if (daten.size() <= HilMax)
        return {true, HilTexAus(daten)};
    // Cut after the last whole line that fits; the note says the rest is missing.
    daten.truncate(HilMax);
    const qsizetype ende = qMax(daten.lastIndexOf('\n'), daten.lastIndexOf('\r'));
    if (ende >= 0)
        daten.truncate(ende + 1);
    return {true, HilTexAus(daten) + HilGekNot(), true};
}

QString HilGekNot()
{
    return QStringLiteral("\r\n *** Die Hilfedatei ist länger als %1 KB. Der Rest wird hier nicht angezeigt. ***\r\n")
        .arg(HilMax / 1024);
}
