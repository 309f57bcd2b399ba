// SPDX-License-Identifier: GPL-3.0-or-later
// Dropping privileges after the port permission. Every case runs in a
// forked child, so the test process keeps its own rights; the child writes
// what went wrong into a pipe. No test reads or writes a port: ioperm only
// grants access, it touches no hardware.
#include "bus/direkt/DirPor.h"
#include "bus/direkt/PorSys.h"
#include "bus/direkt/RecAbl.h"

#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <string>
#include <vector>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint16_t basis = 0x378;  // no parallel port on the test machines; harmless either way

// Runs f in a child; returns what it reported, or why it died.
QString KinLau(const std::function<std::string()>& f)
{
    int rohr[2];
    if (pipe(rohr) != 0)
        return QStringLiteral("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        close(rohr[0]);
        const std::string t = f();
        (void)!write(rohr[1], t.data(), t.size());
        _exit(0);
    }
    close(rohr[1]);
    std::string t;
    char puffer[256];
    for (ssize_t n; (n = read(rohr[0], puffer, sizeof puffer)) > 0;)
        t.append(puffer, size_t(n));
    close(rohr[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        t += " (child died)";
    return QString::fromStdString(t);
}

// The process's remaining rights, empty when there are none.
std::string RecRes(bool mitGrenze)
{
    std::string r;
    if (prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) != 1)
        r += "an exec could still raise the rights (no_new_privs not set); ";
    cap_t c = cap_get_proc();
    cap_t leer = cap_init();
    if (!c || !leer || cap_compare(c, leer) != 0) {
        char* t = c ? cap_to_text(c, nullptr) : nullptr;
        r += std::string("capabilities left: ") + (t ? t : "?") + "; ";
        cap_free(t);
    }
    cap_free(leer);
    cap_free(c);
    for (cap_value_t w = 0; w < cap_value_t(cap_max_bits()); ++w) {
        if (cap_get_ambient(w) > 0)
            r += "ambient " + std::to_string(w) + "; ";
        if (mitGrenze && cap_get_bound(w) > 0)
            r += "bounding " + std::to_string(w) + "; ";
    }
    // Asking for a capability back must fail.
    cap_t mehr = cap_init();
    const cap_value_t rawio = CAP_SYS_RAWIO;
    cap_set_flag(mehr, CAP_EFFECTIVE, 1, &rawio, CAP_SET);
    cap_set_flag(mehr, CAP_PERMITTED, 1, &rawio, CAP_SET);
    if (cap_set_proc(mehr) == 0)
        r += "CAP_SYS_RAWIO could be regained; ";
    cap_free(mehr);
    return r;
}

// Real, effective and saved user and group IDs that are not id, as text.
std::string IdAbw(unsigned id)
{
    std::string r;
    uid_t ru, eu, su;
    gid_t rg, eg, sg;
    getresuid(&ru, &eu, &su);
    getresgid(&rg, &eg, &sg);
    if (ru != id || eu != id || su != id)
        r += "user IDs " + std::to_string(ru) + "/" + std::to_string(eu) + "/" + std::to_string(su) + "; ";
    if (rg != id || eg != id || sg != id)
        r += "group IDs " + std::to_string(rg) + "/" + std::to_string(eg) + "/" + std::to_string(sg) + "; ";
    return r;
}

// Supplementary groups as text, "0" among them where root's group is left.
std::string Gruppen()
{
    gid_t g[256];
    const int n = getgroups(256, g);
    std::string t;
    for (int i = 0; i < n; ++i)
        t += std::to_string(g[i]) + " ";
    return t;
}

// What ioperm says for the calling thread here: 0, or the errno.
QString IopermHier()
{
    return KinLau([] { return std::to_string(DirRecHol(basis)); });
}

bool IstRoot()
{
    cap_t c = cap_get_proc();
    cap_flag_value_t v = CAP_CLEAR;
    cap_get_flag(c, CAP_SETPCAP, CAP_EFFECTIVE, &v);
    cap_free(c);
    return geteuid() == 0 && v == CAP_SET;
}

}  // namespace

class TstRecAbl : public QObject {
    Q_OBJECT
private slots:
    void rootGibtAllesAb();
    void setuidZumBenutzer_data();
    void setuidZumBenutzer();
    void portRechtBleibt();
    void oeffnenOhnePort();
    void sudoZiel_data();
    void sudoZiel();
    void sudoZumBenutzer();
    void rootBleibtRoot();
    void sonde_data();
    void sonde();
};

void TstRecAbl::rootGibtAllesAb()
{
    if (!IstRoot())
        QSKIP("needs root with CAP_SETPCAP (run ctest as root to test the privilege drop)");
    const QString befund = KinLau([] {
        const RecErg e = RecAbl(SonPor(basis));
        std::string r = RecRes(true);
        if (!e.ok)
            r += "drop reported failure: " + e.rest.toStdString();
        return r;
    });
    QVERIFY2(befund.isEmpty(), qPrintable(befund));
}

void TstRecAbl::setuidZumBenutzer_data()
{
    // The caller's supplementary groups, as it started the program; they
    // stay exactly these, whatever the group database says of "nobody".
    QTest::addColumn<QList<unsigned>>("gruppen");
    QTest::newRow("none") << QList<unsigned>{};
    QTest::newRow("one the database does not give nobody") << QList<unsigned>{44};
    QTest::newRow("two") << QList<unsigned>{7, 20};
}

void TstRecAbl::setuidZumBenutzer()
{
    if (!IstRoot())
        QSKIP("needs root with CAP_SETPCAP (run ctest as root to test the privilege drop)");
    QFETCH(QList<unsigned>, gruppen);
    // A set-user-ID and set-group-ID root program started by "nobody":
    // real IDs are the user's, effective and saved IDs are root.
    const QString befund = KinLau([gruppen] {
        std::vector<gid_t> g(gruppen.begin(), gruppen.end());
        if (setgroups(g.size(), g.data()) != 0)
            return std::string("could not set up the caller's groups");
        if (setresgid(65534, 0, 0) != 0 || setresuid(65534, 0, 0) != 0)
            return std::string("could not set up the set-user-ID situation");
        const RecErg e = RecAbl(SonPor(basis));
        std::string r = RecRes(false);
        r += IdAbw(65534);
        std::string soll;
        for (gid_t x : g)
            soll += std::to_string(x) + " ";
        if (Gruppen() != soll)
            r += "supplementary groups " + Gruppen() + "instead of the caller's " + soll + "; ";
        if (setresuid(0, 0, 0) == 0)
            r += "could return to root; ";
        if (!e.ok)
            r += "drop reported failure: " + e.rest.toStdString();
        return r;
    });
    QVERIFY2(befund.isEmpty(), qPrintable(befund));
}

void TstRecAbl::portRechtBleibt()
{
    if (!IstRoot())
        QSKIP("needs root (run ctest as root to test the privilege drop)");
    const QString frage = KinLau([] { return std::to_string(DirRecHol(basis)); });
    if (frage == QString::number(ENOSYS))
        QSKIP("ioperm is not available here (kernel without CONFIG_X86_IOPL_IOPERM, or not x86)");
    if (frage != QStringLiteral("0"))
        QSKIP(qPrintable(QStringLiteral("ioperm refused (errno %1): no CAP_SYS_RAWIO, e.g. in a container").arg(frage)));

    // The same steps as at program start: permission for the three
    // addresses, then the drop, which itself checks that a further request
    // is refused; a request for another port must now fail with EPERM, and
    // giving the granted one back must still work.
    const QString befund = KinLau([] {
        std::string r;
        if (const int f = DirRecHol(basis); f != 0)
            return "permission not granted: errno " + std::to_string(f);
        const RecErg e = RecAbl(SonPor(basis));
        if (!e.ok)
            r += "drop reported failure: " + e.rest.toStdString() + "; ";
        r += RecRes(true);
        const int f = DirRecHol(0x2F8);
        if (f != EPERM)
            r += "ioperm for another port after the drop gave errno " + std::to_string(f) + "; ";
        if (DirRecHol(basis) != EPERM)
            r += "the granted range could be asked for again; ";
        return r;
    });
    QVERIFY2(befund.isEmpty(), qPrintable(befund));
}

void TstRecAbl::oeffnenOhnePort()
{
    // The whole start-up path on a machine without a port at 0x4F0: the
    // simulated module, a note naming the cause, and no rights left
    // afterwards, whoever runs the test.
    const QString befund = KinLau([] {
        const DirWahl w = DirOef(false, uint16_t(0x4F0));
        std::string r;
        if (w.erg.direkt || w.port)
            r += "direct I/O chosen without a port; ";
        if (!DirVer() ? !w.erg.hinweis.contains(QLatin1String("x86"))
                      : !w.erg.hinweis.contains(QLatin1String("0x04F0")))
            r += "note does not name the cause: " + w.erg.hinweis.toStdString() + "; ";
        if (!w.lag.abgelegt)
            r += "drop failed: " + w.lag.ablFeh.toStdString() + "; ";
        return r + RecRes(false);
    });
    QVERIFY2(befund.isEmpty(), qPrintable(befund));
}

void TstRecAbl::sudoZiel_data()
{
    QTest::addColumn<uint>("real");
    QTest::addColumn<QByteArray>("uid");  // "-": not set
    QTest::addColumn<QByteArray>("gid");
    QTest::addColumn<qint64>("zielUid");  // -1: not a sudo start
    QTest::addColumn<qint64>("zielGid");

    QTest::newRow("sudo by 1000") << 0u << QByteArray("1000") << QByteArray("1000") << qint64(1000) << qint64(1000);
    QTest::newRow("own group") << 0u << QByteArray("1000") << QByteArray("27") << qint64(1000) << qint64(27);
    QTest::newRow("plain root") << 0u << QByteArray("-") << QByteArray("-") << qint64(-1) << qint64(-1);
    QTest::newRow("not root: variables mean nothing") << 1000u << QByteArray("1001") << QByteArray("1001") << qint64(-1) << qint64(-1);
    QTest::newRow("sudo by root") << 0u << QByteArray("0") << QByteArray("0") << qint64(-1) << qint64(-1);
    QTest::newRow("group root") << 0u << QByteArray("1000") << QByteArray("0") << qint64(-1) << qint64(-1);
    QTest::newRow("only the user") << 0u << QByteArray("1000") << QByteArray("-") << qint64(-1) << qint64(-1);
    QTest::newRow("empty") << 0u << QByteArray("") << QByteArray("1000") << qint64(-1) << qint64(-1);
    QTest::newRow("trailing text") << 0u << QByteArray("1000x") << QByteArray("1000") << qint64(-1) << qint64(-1);
    QTest::newRow("sign") << 0u << QByteArray("+1000") << QByteArray("1000") << qint64(-1) << qint64(-1);
    QTest::newRow("the unchanged marker -1") << 0u << QByteArray("4294967295") << QByteArray("1000") << qint64(-1) << qint64(-1);
    QTest::newRow("beyond 32 bits") << 0u << QByteArray("4294968296") << QByteArray("1000") << qint64(-1) << qint64(-1);
    QTest::newRow("largest") << 0u << QByteArray("4294967294") << QByteArray("1000") << 4294967294LL << 1000LL;
}

void TstRecAbl::sudoZiel()
{
    QFETCH(uint, real);
    QFETCH(QByteArray, uid);
    QFETCH(QByteArray, gid);
    QFETCH(qint64, zielUid);
    QFETCH(qint64, zielGid);
    const auto z = SudZie(uid_t(real), uid == "-" ? nullptr : uid.constData(), gid == "-" ? nullptr : gid.constData());
    QCOMPARE(z.has_value(), zielUid != -1);
    if (z) {
        QCOMPARE(z->uid, uid_t(zielUid));
        QCOMPARE(z->gid, gid_t(zielGid));
    }
}

void TstRecAbl::sudoZumBenutzer()
{
    if (!IstRoot())
        QSKIP("needs root with CAP_SETPCAP (run ctest as root to test the privilege drop)");
    // sudo started the program for "nobody": real, effective and saved IDs
    // are root's, and so are the supplementary groups.
    const QString befund = KinLau([] {
        gid_t wurzel = 0;
        if (setgroups(1, &wurzel) != 0)
            return std::string("could not give the child root's group");
        const RecErg e = RecAbl(SonPor(basis), RecZie{65534, 65534});
        std::string r = RecRes(true);
        r += IdAbw(65534);
        if ((" " + Gruppen()).find(" 0 ") != std::string::npos)
            r += "root's group kept: " + Gruppen() + "; ";
        if (e.root)
            r += "reported as a root start; ";
        if (setresuid(0, 0, 0) == 0)
            r += "could return to root; ";
        if (!e.ok)
            r += "drop reported failure: " + e.rest.toStdString();
        return r;
    });
    QVERIFY2(befund.isEmpty(), qPrintable(befund));
}

void TstRecAbl::rootBleibtRoot()
{
    if (!IstRoot())
        QSKIP("needs root with CAP_SETPCAP (run ctest as root to test the privilege drop)");
    // Without SUDO_UID a root start stays root, says so, and keeps none of
    // the supplementary groups it came with.
    const QString befund = KinLau([] {
        gid_t g[2] = {0, 27};
        if (setgroups(2, g) != 0)
            return std::string("could not set groups");
        const RecErg e = RecAbl(SonPor(basis));
        std::string r = RecRes(true);
        if (!e.ok)
            r += "drop reported failure: " + e.rest.toStdString() + "; ";
        if (!e.root)
            r += "not reported as a root start; ";
        if (!Gruppen().empty())
            r += "supplementary groups kept: " + Gruppen();
        return r;
    });
    QVERIFY2(befund.isEmpty(), qPrintable(befund));
}

void TstRecAbl::sonde_data()
{
    QTest::addColumn<uint>("basis");
    for (uint b : {0x100u, 0x378u, 0xE010u, 0xFFFAu, 0xFFFBu, 0xFFFCu, 0xFFFDu})
        QTest::newRow(qPrintable(QStringLiteral("0x%1").arg(b, 4, 16, QLatin1Char('0')))) << b;
}

void TstRecAbl::sonde()
{
    // The port the check after the drop asks for: one valid port outside
    // base .. base+2, up to the top of the range.
    QFETCH(uint, basis);
    const uint s = SonPor(uint16_t(basis));
    QVERIFY2(s < basis || s > basis + 2, qPrintable(QString::number(s, 16)));
    QVERIFY(s <= 0xFFFF);

    // And with the rights still there, the check must see that it can get
    // that port: otherwise it could never report a failed drop at this base.
    if (!IstRoot())
        QSKIP("needs root to see a granted probe");
    if (const QString f = IopermHier(); f != QStringLiteral("0"))
        QSKIP(qPrintable(QStringLiteral("ioperm not available here (errno %1)").arg(f)));
    const QString befund = KinLau([basis] {
        const RecErg e = RecPru(SonPor(uint16_t(basis)));
        return e.rest.contains(QStringLiteral("weitere Portfreigaben möglich")) ? std::string()
                                                                               : "probe not granted: " + e.rest.toStdString();
    });
    QVERIFY2(befund.isEmpty(), qPrintable(befund));
}

QTEST_GUILESS_MAIN(TstRecAbl)
#include "tst_recabl.moc"
