// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/direkt/ParKla.h"

#include "bus/direkt/PorErk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

ParKla::~ParKla()
{
    freigeben();
}

ParKla::ParKla(ParKla&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

ParKla& ParKla::operator=(ParKla&& o) noexcept
{
    if (this != &o) {
        freigeben();
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

void ParKla::freigeben()
{
    if (fd_ < 0)
        return;
    ioctl(fd_, PPRELEASE);
    close(fd_);
    fd_ = -1;
}

ParKla ParKla::oeffnen(const QString& geraet, KlaZus* zus, QString* grund, const std::function<void()>& vorher)
{
    const auto fehler = [&](KlaZus z) {
        *zus = z;
        if (grund)
            *grund = QString::fromLocal8Bit(std::strerror(errno));
        return ParKla();
    };
    const QByteArray pfad = QFile::encodeName(geraet);
    const int fd = open(pfad.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fehler(errno == ENOENT || errno == ENODEV || errno == ENXIO ? KlaZus::KeinGer : KlaZus::KeinZugriff);
    if (vorher)
        vorher();
    // Exclusive first: the registration then fails while another driver
    // (lp, or ppdev for a second program) is on the port, instead of a plain
    // PPCLAIM blocking until that driver lets go.
    if (ioctl(fd, PPEXCL) != 0 || ioctl(fd, PPCLAIM) != 0) {
        const int e = errno;
        close(fd);
        errno = e;
        return fehler(e == ENXIO || e == EBUSY ? KlaZus::Belegt : KlaZus::KeinZugriff);
    }
    *zus = KlaZus::Beansprucht;
    return ParKla(fd);
}

namespace {

QString SysDatLes(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.read(4096));
}

}  // namespace

std::optional<int> ParNum(uint16_t basis, const QString& proc, const QString& sys)
{
    static const QRegularExpression name(QStringLiteral("^parport(\\d+)$"));
    const QDir procDir(proc + QStringLiteral("/sys/dev/parport"));
    for (const QString& e : procDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto m = name.match(e);
        if (m.hasMatch() && ParBasLes(SysDatLes(procDir.filePath(e + QStringLiteral("/base-addr")))) == basis)
            return m.captured(1).toInt();
    }
    const QDir sysDir(sys + QStringLiteral("/class/parport"));
    for (const QString& e : sysDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const auto m = name.match(e);
        if (m.hasMatch() && ParResLes(SysDatLes(sysDir.filePath(e + QStringLiteral("/device/resources")))) == basis)
            return m.captured(1).toInt();
    }
    return std::nullopt;
}

QStringList ParHal(int nummer, const QString& proc)
{
    QStringList hal = QDir(proc + QStringLiteral("/sys/dev/parport/parport%1/devices").arg(nummer))
                          .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    hal.removeAll(QStringLiteral("active"));  // a file, but keep it out if a kernel makes it a directory
    return hal;
}
