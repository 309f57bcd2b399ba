// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DatZug.h"

#include "settings/DatFor.h"
#include "shared/DatLesOef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


QString PfaVer(const QString& ver, const QString& nam)
{
    // The directory prefix alone (no name) keeps its separator at the end.
    if (nam.isEmpty())
        return ver.endsWith(QDir::separator()) ? ver : ver + QDir::separator();
    return QDir(ver).filePath(nam);
}

QString PfaKur(const QString& pfa)
{
    if (pfa.size() <= 31)
        return pfa;
    return QStringLiteral(" ") + QDir::separator() + QStringLiteral(" ... ") + pfa.right(21);
}

QString DatFin(const QString& ver, const QString& nam)
{
    const QString genau = PfaVer(ver, nam);
    if (nam.isEmpty() || QFileInfo::exists(genau))
        return genau;
    const QStringList eintraege = QDir(ver).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : eintraege)
        if (e.compare(nam, Qt::CaseInsensitive) == 0)
            return PfaVer(ver, e);
    return genau;
}

QStringList IniDat(const QString& ver)
{
    // QDir's name filters ignore case unless asked otherwise.
    return QDir(ver).entryList({QStringLiteral("*.ini")}, QDir::Files,
                               QDir::Name | QDir::IgnoreCase);
}

bool EinDatLes(const QString& pfa, QString& tex)
{
    tex.clear();
    // Only regular files, checked on the open descriptor; nothing waits.
    const DatOef oef = DatLesOef(pfa);
    if (!oef.datei)
        return false;
    return EinDatLes(*oef.datei, tex);
}

bool EinDatLes(QIODevice& ger, QString& tex)
{
    QByteArray byt;
    QByteArray stu(64 * 1024, Qt::Uninitialized);
    while (byt.size() < DatLesMax) {
        const qint64 n = ger.read(stu.data(), qMin<qint64>(stu.size(), DatLesMax - byt.size()));
        if (n < 0) {
            // Keep the lines that were complete when reading failed.
            const qsizetype end = qMax(byt.lastIndexOf('\r'), byt.lastIndexOf('\n'));
            tex = DatBytTex(byt.left(end + 1));
            return false;
        }
        if (n == 0)
            break;
        byt.append(stu.constData(), n);
    }
    tex = DatBytTex(byt);
    return true;
}
