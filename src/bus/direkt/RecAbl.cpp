#include "bus/direkt/RecAbl.h"

#include "bus/direkt/DirPor.h"

#include <QDir>
#include <QStringList>

#include <sys/capability.h>
#include <unistd.h>

namespace {

bool CapHab(cap_t c, cap_value_t wert, cap_flag_t menge)
{
    cap_flag_value_t v = CAP_CLEAR;
    return cap_get_flag(c, wert, menge, &v) == 0 && v == CAP_SET;
}

}  // namespace

RecErg RecAbl(uint16_t sonde)
{
    // The bounding set first, while CAP_SETPCAP may still be effective: a
    // root process could otherwise regain everything by executing a program.
    if (cap_t c = cap_get_proc()) {
        if (CapHab(c, CAP_SETPCAP, CAP_EFFECTIVE))
            for (cap_value_t w = 0; w < cap_value_t(cap_max_bits()); ++w)
                cap_drop_bound(w);
        cap_free(c);
    }
    cap_reset_ambient();

    // Set-group-ID before set-user-ID: after leaving root the group can no
    // longer be changed.
    gid_t rg, eg, sg;
    if (getresgid(&rg, &eg, &sg) == 0 && (eg != rg || sg != rg))
        (void)!setresgid(rg, rg, rg);
    uid_t ru, eu, su;
    if (getresuid(&ru, &eu, &su) == 0 && (eu != ru || su != ru))
        (void)!setresuid(ru, ru, ru);

    if (cap_t leer = cap_init()) {
        cap_clear(leer);
        cap_set_proc(leer);
        cap_free(leer);
    }
    return RecPru(sonde);
}

RecErg RecPru(uint16_t sonde)
{
    QStringList rest;

    const int faeden = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    if (faeden > 1)
        rest << QStringLiteral("%1 Threads laufen schon").arg(faeden);

    if (cap_t c = cap_get_proc()) {
        cap_t leer = cap_init();
        if (leer && cap_compare(c, leer) != 0) {
            char* t = cap_to_text(c, nullptr);
            rest << QStringLiteral("Fähigkeiten %1").arg(QString::fromLatin1(t ? t : "?"));
            cap_free(t);
        }
        cap_free(leer);
        cap_free(c);
    } else {
        rest << QStringLiteral("Fähigkeiten nicht lesbar");
    }
    for (cap_value_t w = 0; w < cap_value_t(cap_max_bits()); ++w)
        if (cap_get_ambient(w) > 0) {
            rest << QStringLiteral("Umgebungsfähigkeiten");
            break;
        }

    uid_t ru, eu, su;
    if (getresuid(&ru, &eu, &su) != 0 || eu != ru || su != ru)
        rest << QStringLiteral("Benutzer-ID %1 statt %2").arg(eu).arg(ru);
    gid_t rg, eg, sg;
    if (getresgid(&rg, &eg, &sg) != 0 || eg != rg || sg != rg)
        rest << QStringLiteral("Gruppen-ID %1 statt %2").arg(eg).arg(rg);

    if (DirRecHol(sonde) == 0) {
        DirRecAbg(sonde);
        rest << QStringLiteral("weitere Portfreigaben möglich");
    }

    RecErg e;
    e.ok = rest.isEmpty();
    e.rest = rest.join(QStringLiteral(", "));
    return e;
}
