// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/SicSpe.h"

#include "shared/DatLesOef.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString ArtTex(mode_t m)
{
    if (S_ISDIR(m))
        return QStringLiteral("ein Verzeichnis");
    if (S_ISFIFO(m))
        return QStringLiteral("eine benannte Pipe");
    if (S_ISCHR(m) || S_ISBLK(m))
        return QStringLiteral("ein Gerät");
    if (S_ISSOCK(m))
        return QStringLiteral("ein Socket");
    return QStringLiteral("keine gewöhnliche Datei");
}

// Whether a link may be followed: the kernel's rule for protected links,
// applied whatever the system's setting, and wider: a link of another user
// is never followed (one of root only outside a shared directory).
bool LinkErlaubt(const QByteArray& link, const struct stat& st)
{
    if (st.st_uid == ::geteuid())
        return true;
    const qsizetype schnitt = link.lastIndexOf('/');
    const QByteArray ordner = schnitt < 0 ? QByteArray(".") : schnitt == 0 ? QByteArray("/") : link.left(schnitt);
    struct stat o {};
    if (::stat(ordner.constData(), &o) != 0)
        return false;
    const bool geteilt = (o.st_mode & (S_ISVTX | S_IWOTH)) != 0;
    return st.st_uid == 0 && o.st_uid == 0 && !geteilt;
}

// Follows symbolic links to the path that is really written: a link to a
// settings file is kept and its file replaced, as an editor does. A link
// that points nowhere names the file to create. Returns errno or 0; -1 for
// a link that may not be followed.
int Aufloesen(QByteArray& pfad)
{
    for (int sprung = 0; sprung < 40; ++sprung) {
        struct stat st {};
        if (::lstat(pfad.constData(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (!LinkErlaubt(pfad, st))
            return -1;
        QByteArray ziel(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(pfad.constData(), ziel.data(), size_t(ziel.size()));
        if (n < 0)
            return errno;
        if (n >= ziel.size())
            return ENAMETOOLONG;
        ziel.truncate(n);
        if (!ziel.startsWith('/')) {
            const qsizetype schnitt = pfad.lastIndexOf('/');
            ziel = (schnitt < 0 ? QByteArray() : pfad.left(schnitt + 1)) + ziel;
        }
        pfad = ziel;
    }
    return ELOOP;
}

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

SpeErg Fehler(int nr)
{
    SpeErg e;
    e.art = SpeErg::Art::Fehler;
    e.grund = SysGru(nr != 0 ? nr : EIO);
    return e;
}

SpeErg KeineDatei(mode_t m)
{
    SpeErg e;
    e.art = SpeErg::Art::KeineDatei;
    e.zielArt = ArtTex(m);
    return e;
}

// The target in its directory as it is now (links are not followed any
// more: the path is already the resolved one). 0 = nothing there.
mode_t ZielArt(int dir, const QByteArray& nam)
{
    struct stat st {};
    if (::fstatat(dir, nam.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    return st.st_mode;
}

// Clears a stale temporary file of an earlier save that was killed; only
// a regular file of that name is touched.
void TmpWeg(int dir, const QByteArray& tmp)
{
    const mode_t m = ZielArt(dir, tmp);
    if (m != 0 && S_ISREG(m))
        ::unlinkat(dir, tmp.constData(), 0);
}

// Clears what saves of other targets in this directory left when they were
// killed between naming their file and renaming it: the user's own regular
// files of the temporary pattern, untouched for a minute (a save running
// now renames its file within moments).
void AlteTmpWeg(const QByteArray& ordner, int dir)
{
    const QDir d(QFile::decodeName(ordner));
    const QStringList alte =
        d.entryList({QStringLiteral(".*.yrn-neu")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    const time_t jetzt = ::time(nullptr);
    for (const QString& n : alte) {
        const QByteArray nam = QFile::encodeName(n);
        struct stat st {};
        if (::fstatat(dir, nam.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == ::geteuid() && jetzt - st.st_mtime > 60)
            ::unlinkat(dir, nam.constData(), 0);
    }
}

// Gives the complete unnamed file fd a name in dir: directly when the
// target does not exist, else under the temporary name and renamed over
// the target in one step.
int Verlinken(int fd, int dir, const QByteArray& nam, const QByteArray& tmp, bool& direkt)
{
    direkt = false;
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const auto link = [&](const QByteArray& ziel) {
        if (::linkat(AT_FDCWD, proc.constData(), dir, ziel.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        const int nr = errno;
        // Without /proc, AT_EMPTY_PATH does the same where it is allowed.
        if (nr == ENOENT && ::linkat(fd, "", dir, ziel.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        return nr;
    };
    if (ZielArt(dir, nam) == 0) {
        const int nr = link(nam);
        direkt = nr == 0;
        if (nr != EEXIST)
            return nr;
    }
    TmpWeg(dir, tmp);
    return link(tmp);
}

bool Schreiben(SpePuf& puf, const SpeSch& schreiber, bool& abbruch)
{
    abbruch = !schreiber(puf);
    return puf.leeren();
}
}  // namespace

QString DatZieArt(const QString& pfa)
{
    const QByteArray pfad = QFile::encodeName(pfa);
    struct stat st {};
    if (pfad.contains('\0') || ::stat(pfad.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return ArtTex(st.st_mode);
}

QString SpeTmpNam(const QString& nam)
{
    return QLatin1Char('.') + nam + QStringLiteral(".yrn-neu");
}

bool SpePuf::roh(const char* p, qsizetype n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            fehler_ = errno;
            return false;
        }
        if (w == 0) {
            fehler_ = EIO;
            return false;
        }
        p += w;
        n -= w;
        gesamt_ += w;
    }
    return true;
}

void SpePuf::schreiben(QByteArrayView byt)
{
    if (fehler_)
        return;
    if (puf_.size() + byt.size() > Gro) {
        if (!leeren())
            return;
        if (byt.size() >= Gro) {
            roh(byt.data(), byt.size());
            return;
        }
    }
    puf_.append(byt.data(), byt.size());
}

bool SpePuf::leeren()
{
    if (fehler_)
        return false;
    const bool ok = roh(puf_.constData(), puf_.size());
    puf_.clear();
    return ok;
}

SpeErg SicSpe(const QString& pfa, const SpeSch& schreiber, bool ohneTmp, bool geschuetztErsetzen)
{
    QByteArray pfad = QFile::encodeName(pfa);
    if (pfad.isEmpty())
        return Fehler(ENOENT);
    // A NUL would cut the name short for every system call: never write
    // under a shorter name than the one asked for. A line break or another
    // control character in a name is nearly always pasted by mistake.
    if (pfad.contains('\0'))
        return Fehler(EINVAL);
    if (std::any_of(pfa.begin(), pfa.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; })) {
        SpeErg e;
        e.art = SpeErg::Art::Fehler;
        e.grund = QStringLiteral("Der Name enthält ein Steuerzeichen (etwa einen Zeilenumbruch).");
        return e;
    }
    if (const int nr = Aufloesen(pfad); nr != 0) {
        if (nr > 0)
            return Fehler(nr);
        SpeErg e;
        e.art = SpeErg::Art::FremdLink;
        return e;
    }
    struct stat alt {};
    const bool gibt = ::stat(pfad.constData(), &alt) == 0;
    if (gibt && !S_ISREG(alt.st_mode))
        return KeineDatei(alt.st_mode);
    if (pfad.endsWith('/'))
        return KeineDatei(S_IFDIR);
    // Write-protected: no write bit at all (root may write anyway) or none
    // for this user.
    if (gibt && !geschuetztErsetzen && ((alt.st_mode & 0222) == 0 || ::access(pfad.constData(), W_OK) != 0)) {
        SpeErg e;
        e.art = SpeErg::Art::Geschuetzt;
        return e;
    }

    const qsizetype schnitt = pfad.lastIndexOf('/');
    const QByteArray ordner = schnitt < 0 ? QByteArray(".") : schnitt == 0 ? QByteArray("/") : pfad.left(schnitt);
    const QByteArray nam = pfad.mid(schnitt + 1);
    const QByteArray tmp = QFile::encodeName(SpeTmpNam(QFile::decodeName(nam)));
    const Fd dir(::open(ordner.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return Fehler(errno);
    AlteTmpWeg(ordner, dir.fd);

    // The new file keeps the permissions of the one it replaces; a new one
    // gets what the umask allows.
    const mode_t modus = gibt ? (alt.st_mode & 0777) : 0666;
    bool benannt = ohneTmp;
    int fd = -1;
    if (!benannt) {
        fd = ::openat(dir.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, modus);
        // File systems without O_TMPFILE answer with one of these.
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            benannt = true;
        else if (fd < 0)
            return Fehler(errno);
    }
    if (benannt) {
        TmpWeg(dir.fd, tmp);
        fd = ::openat(dir.fd, tmp.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, modus);
        if (fd < 0)
            return Fehler(errno);
    }
    const Fd neu(fd);
    const auto aufgeben = [&](SpeErg e) {
        if (benannt)
            ::unlinkat(dir.fd, tmp.constData(), 0);
        return e;
    };
    if (gibt && ::fchmod(neu.fd, modus) != 0)
        return aufgeben(Fehler(errno));

    SpePuf puf(neu.fd);
    bool abbruch = false;
    // A failed write is a failure even when the writer gave up because of it.
    if (!Schreiben(puf, schreiber, abbruch))
        return aufgeben(Fehler(puf.fehler()));
    if (abbruch) {
        SpeErg e;
        e.art = SpeErg::Art::Abbruch;
        return aufgeben(e);
    }
    // On disk before it gets the name: after a crash the target holds the
    // old content or the new, never a truncated file.
    if (::fsync(neu.fd) != 0)
        return aufgeben(Fehler(errno));

    if (!benannt) {
        bool direkt = false;
        if (const int nr = Verlinken(neu.fd, dir.fd, nam, tmp, direkt); nr != 0)
            return Fehler(nr);
        if (direkt) {
            ::fsync(dir.fd);
            return {};  // linked under the target's own name
        }
        benannt = true;  // from here on the temporary name exists
    }
    // Checked once more at the last moment: something that turned into a
    // pipe or a device meanwhile is still not replaced.
    if (const mode_t m = ZielArt(dir.fd, nam); m != 0 && !S_ISREG(m))
        return aufgeben(KeineDatei(m));
    if (::renameat(dir.fd, tmp.constData(), dir.fd, nam.constData()) != 0)
        return aufgeben(Fehler(errno));
    ::fsync(dir.fd);
    return {};
}

SpeErg SicSpe(const QString& pfa, QByteArrayView byt)
{
    return SicSpe(pfa, [byt](SpePuf& aus) {
        aus.schreiben(byt);
        return true;
    });
}

QString SpeGesFra(const QString& pfa)
{
    return QStringLiteral("Die Datei\r\n\r\n") + QDir::toNativeSeparators(pfa)
           + QStringLiteral("\r\n\r\nist schreibgeschützt. Trotzdem ersetzen?");
}

QString SpeMel(const QString& pfa, const SpeErg& erg)
{
    const QString kopf = QStringLiteral("Die Datei\r\n\r\n") + QDir::toNativeSeparators(pfa) + QStringLiteral("\r\n\r\n");
    switch (erg.art) {
    case SpeErg::Art::KeineDatei:
        return kopf + QStringLiteral("ist ") + erg.zielArt
               + QStringLiteral(", keine gewöhnliche Datei. Es wurde nichts gespeichert.");
    case SpeErg::Art::Fehler:
        return kopf + QStringLiteral("konnte nicht gespeichert werden. Eine vorhandene Datei bleibt unverändert.")
               + QStringLiteral("\r\n\r\nGrund: ") + erg.grund;
    case SpeErg::Art::FremdLink:
        return kopf + QStringLiteral("ist eine Verknüpfung, die einem anderen Benutzer gehört. Ihr folgt das "
                                     "Programm nicht, damit niemand die Daten auf eine andere Datei lenken kann. "
                                     "Es wurde nichts gespeichert.");
    case SpeErg::Art::Geschuetzt:
        return kopf + QStringLiteral("ist schreibgeschützt. Es wurde nichts gespeichert.");
    case SpeErg::Art::Ok:
    case SpeErg::Art::Abbruch:
        break;
    }
    return {};
}
