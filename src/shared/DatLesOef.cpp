// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/DatLesOef.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DatOef DatLesOef(const QString& pfa)
{
    DatOef erg;
    const QByteArray name = QFile::encodeName(pfa);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        erg.fehler = errno;
        return erg;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        erg.fehler = errno;
        ::close(fd);
        return erg;
    }
    if (!S_ISREG(st.st_mode)) {
        erg.keineDatei = true;
        ::close(fd);
        return erg;
    }
    auto datei = std::make_unique<QFile>();
    if (!datei->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        erg.fehler = EIO;
        ::close(fd);
        return erg;
    }
    erg.datei = std::move(datei);
    return erg;
}

bool DatBisLes(QFile& datei, qint64 max, QByteArray& daten)
{
    daten.clear();
    QByteArray stu(64 * 1024, Qt::Uninitialized);
    while (daten.size() < max) {
        const qint64 n = datei.read(stu.data(), qMin<qint64>(stu.size(), max - daten.size()));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        daten.append(stu.constData(), n);
    }
    return true;
}

QString SysGru(int fehler) { return QString::fromLocal8Bit(std::strerror(fehler)); }
