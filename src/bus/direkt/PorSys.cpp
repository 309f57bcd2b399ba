#include "bus/direkt/PorSys.h"

#include "bus/direkt/RecAbl.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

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
        if (l.recFeh == 0) {
            if (nummer)
                klammer = ParKla::oeffnen(QStringLiteral("/dev/parport%1").arg(*nummer), &w.klaGrund);
            else
                w.klaGrund = QStringLiteral("kein /dev/parport zur Adresse %1").arg(BasTex(l.basis));
        }
    }

    const RecErg abl = RecAbl(SonPor(l.basis));
    l.abgelegt = abl.ok;
    l.ablFeh = abl.rest;

    w.erg = PorEnt(l);
    if (w.erg.direkt)
        w.port = std::make_unique<DirPor>(l.basis, std::move(klammer));
    else if (l.recFeh == 0)
        DirRecAbg(l.basis);
    return w;
}
