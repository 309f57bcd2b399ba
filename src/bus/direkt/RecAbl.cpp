// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/direkt/RecAbl.h"

#include "bus/direkt/DirPor.h"

#include <QDir>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

bool CapHab(cap_t c, cap_value_t wert, cap_flag_t menge)
{
    cap_flag_value_t v = CAP_CLEAR;
    return cap_get_flag(c, wert, menge, &v) == 0 && v == CAP_SET;
}

std::optional<unsigned long> IdLes(const char* t)
{
    if (!t || !*t || std::strlen(t) > 10)
        return std::nullopt;
    for (const char* p = t; *p; ++p)
        if (*p < '0' || *p > '9')
            return std::nullopt;
    const unsigned long v = std::strtoul(t, nullptr, 10);
    // 0 is root, and (uid_t)-1 means "unchanged" to the set*id calls.
    if (v == 0 || v >= 0xFFFFFFFFul)
        return std::nullopt;
    return v;
}

// The supplementary groups of this user from the group database, or just
// the group itself where the user has no entry.
void GruSet(uid_t uid, gid_t gid)
{
    if (const passwd* pw = getpwuid(uid); pw && initgroups(pw->pw_name, gid) == 0)
        return;
    (void)!setgroups(1, &gid);
}

}  // namespace

std::optional<RecZie> SudZie(uid_t realUid, const char* sudoUid, const char* sudoGid)
{
    if (realUid != 0)
        return std::nullopt;
    const auto u = IdLes(sudoUid);
    const auto g = IdLes(sudoGid);
    if (!u || !g)
        return std::nullopt;
    return RecZie{uid_t(*u), gid_t(*g)};
}

RecErg RecAbl(uint16_t sonde, std::optional<RecZie> zie)
{
    // Too late once threads run: each thread has its own capabilities, and
    // the C library would have to change the IDs of every one of them. The
    // check says so.
    if (QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 1)
        return RecPru(sonde, zie.has_value());

    // The bounding set first, while CAP_SETPCAP may still be effective: a
    // root process could otherwise regain everything by executing a program.
    if (cap_t c = cap_get_proc()) {
        if (CapHab(c, CAP_SETPCAP, CAP_EFFECTIVE))
            for (cap_value_t w = 0; w < cap_value_t(cap_max_bits()); ++w)
                cap_drop_bound(w);
        cap_free(c);
    }
    cap_reset_ambient();

    // Groups before the group IDs, and those before the user IDs: once
    // root is left, none of them can be changed any more.
    if (zie) {
        GruSet(zie->uid, zie->gid);
        (void)!setresgid(zie->gid, zie->gid, zie->gid);
        (void)!setresuid(zie->uid, zie->uid, zie->uid);
        if (const passwd* pw = getpwuid(zie->uid)) {
            setenv("HOME", pw->pw_dir, 1);
            setenv("USER", pw->pw_name, 1);
            setenv("LOGNAME", pw->pw_name, 1);
        }
    } else {
        uid_t ru, eu, su;
        gid_t rg, eg, sg;
        if (getresuid(&ru, &eu, &su) == 0 && getresgid(&rg, &eg, &sg) == 0) {
            // A set-user-ID root start keeps the supplementary groups the
            // caller came with: the exec left them as they were, and the group
            // database may list groups the caller had deliberately dropped.
            if (ru == 0 && getgroups(0, nullptr) > 0)
                (void)!setgroups(0, nullptr);  // plain root keeps running, without root's groups
            if (eg != rg || sg != rg)
                (void)!setresgid(rg, rg, rg);
            if (eu != ru || su != ru)
                (void)!setresuid(ru, ru, ru);
        }
    }

    if (cap_t leer = cap_init()) {
        cap_clear(leer);
        cap_set_proc(leer);
        cap_free(leer);
    }
    // Without CAP_SETPCAP (a start through the file capability alone) the
    // bounding set stays full; no exec of a set-user-ID or file-capability
    // program can raise this process or its children again.
    (void)prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    return RecPru(sonde, zie.has_value());
}

RecErg RecPru(uint16_t sonde, bool ohneRoot)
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

    uid_t ru = 0, eu = 0, su = 0;
    if (getresuid(&ru, &eu, &su) != 0 || eu != ru || su != ru)
        rest << QStringLiteral("Benutzer-ID %1 statt %2").arg(eu).arg(ru);
    gid_t rg = 0, eg = 0, sg = 0;
    if (getresgid(&rg, &eg, &sg) != 0 || eg != rg || sg != rg)
        rest << QStringLiteral("Gruppen-ID %1 statt %2").arg(eg).arg(rg);

    if (ohneRoot) {
        if (ru == 0 || eu == 0 || su == 0)
            rest << QStringLiteral("Benutzer-ID 0");
        if (rg == 0 || eg == 0 || sg == 0)
            rest << QStringLiteral("Gruppen-ID 0");
        const int n = getgroups(0, nullptr);
        std::vector<gid_t> gruppen(size_t(n > 0 ? n : 0));
        if (n < 0 || getgroups(n, gruppen.data()) != n)
            rest << QStringLiteral("Gruppen nicht lesbar");
        for (gid_t g : gruppen)
            if (g == 0) {
                rest << QStringLiteral("Zusatzgruppe 0");
                break;
            }
    }

    if (DirEinHol(sonde) == 0) {
        DirEinAbg(sonde);
        rest << QStringLiteral("weitere Portfreigaben möglich");
    }

    RecErg e;
    e.root = ru == 0 && eu == 0 && su == 0;
    e.ok = rest.isEmpty();
    e.rest = rest.join(QStringLiteral(", "));
    return e;
}
