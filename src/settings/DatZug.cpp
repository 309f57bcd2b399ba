// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DatZug.h"

#include "settings/DatFor.h"
#include "shared/DatLesOef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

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

QString DatZieArt(const QString& pfa)
{
    struct stat st {};
    if (::stat(QFile::encodeName(pfa).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("ein Verzeichnis");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("eine benannte Pipe");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("ein Gerät");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("ein Socket");
    return QStringLiteral("keine gewöhnliche Datei");
}

bool DatSch(const QString& pfa, const QByteArray& byt, QString* grund)
{
    // Unbuffered, so a short write (disk full, size limit) shows in the count
    // here; buffered, it can end in a truncated file that commit() accepts.
    // The reason is the system call's errno, taken at once: Qt's own error
    // text of a failed unbuffered write is often only "Unknown error".
    QSaveFile dat(pfa);
    const auto fehlt = [&dat, grund] {
        const int nr = errno;
        if (grund)
            *grund = nr != 0 ? SysGru(nr) : dat.errorString();
        return false;
    };
    errno = 0;
    if (!dat.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fehlt();
    errno = 0;
    if (dat.write(byt) != byt.size()) {
        fehlt();
        dat.cancelWriting();
        dat.commit();  // discards the new file
        return false;
    }
    errno = 0;
    if (!dat.commit())
        return fehlt();
    return true;
}
