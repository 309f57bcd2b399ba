// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/direkt/PorSys.h"

#include "bus/direkt/RecAbl.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

QString SysDatLes(const char* pfad)
{
    QFile f(QString::fromLatin1(pfad));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

}  // namespace

uint16_t SonPor(uint16_t basis)
{
    return basis <= 0xFFFC ? uint16_t(basis + 3) : uint16_t(basis - 1);
}

DirWahl DirOef(bool simulieren, std::optional<uint16_t> basis)
{
    DirWahl w;
    PorLag& l = w.lag;
    l.simulieren = simulieren;
    l.basisGenannt = basis.has_value();
    l.basis = basis.value_or(PorBasStd);
    l.archOk = DirVer();
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!exe.isEmpty())
        l.proPfa = exe;

    ParKla klammer;
    if (!simulieren && l.archOk) {
        // Without CAP_SYS_ADMIN /proc/ioports shows every range as 0000-0000;
        // the parport driver's own base-addr files are readable by everyone.
        const std::optional<int> nummer = ParNum(l.basis);
        l.portDa = IoPorPar(IoPorLes(SysDatLes("/proc/ioports")), l.basis) || nummer.has_value();
        if (l.portDa) {
            l.recFeh = DirRecHol(l.basis);
            if (l.recFeh == EPERM)
                l.sperre = SperAkt(SysDatLes("/sys/kernel/security/lockdown"));
        }
        if (l.recFeh == 0 && nummer) {
            l.klaGer = QStringLiteral("/dev/parport%1").arg(*nummer);
            // Another driver registered on the port: leave the port alone,
            // not even the idle value goes out.
            const QStringList hal = ParHal(*nummer);
            if (!hal.isEmpty()) {
                l.kla = KlaZus::Belegt;
                l.klaHal = hal.first();
            } else {
                const uint16_t b = l.basis;
                klammer = ParKla::oeffnen(l.klaGer, &l.kla, &l.klaGrund, [b] { DirVorKla(b); });
                if (l.kla == KlaZus::Beansprucht)
                    DirNacKla(b);
            }
        }
    }

    const RecErg abl = RecAbl(SonPor(l.basis), SudZie(getuid(), std::getenv("SUDO_UID"), std::getenv("SUDO_GID")));
    l.abgelegt = abl.ok;
    l.ablFeh = abl.rest;
    l.root = abl.root;
    if (const passwd* pw = getpwuid(getuid()))
        l.benutzer = QString::fromLocal8Bit(pw->pw_name);

    w.erg = PorEnt(l);
    if (w.erg.direkt)
        w.port = std::make_unique<DirPor>(l.basis, std::move(klammer));
    else if (l.recFeh == 0)
        DirRecAbg(l.basis);  // and the claim, if any, goes with klammer
    return w;
}
