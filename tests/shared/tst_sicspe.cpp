// SPDX-License-Identifier: GPL-3.0-or-later
// The checked save: which targets it replaces, that a failure leaves the
// old file whole with the system's reason, and that nothing is left beside
// the target, not even after a kill in the middle of writing.
#include "shared/SicSpe.h"
#include "support/ZieTab.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>

namespace {
QByteArray Inhalt(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Schreiben(const QString& pfad, const QByteArray& byt)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(byt) == byt.size();
}

mode_t Rechte(const QString& pfad)
{
    struct stat st {};
    return ::stat(QFile::encodeName(pfad).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
}  // namespace

class TstSicSpe : public QObject {
    Q_OBJECT
private slots:
    void ziele_data();
    void ziele();
    void rechteBleiben();
    void schreibFehler_data();
    void schreibFehler();
    void abbruch();
    void kill_data();
    void kill();
    void meldungen();
    void fremdeLinks_data();
    void fremdeLinks();
    void geschuetzt();
    void steuerzeichen();
    void alteReste();
};

void TstSicSpe::ziele_data()
{
    // Every kind of target, through O_TMPFILE and through the named
    // fallback alike (both in each row).
    ZieTabDaten();
}

void TstSicSpe::ziele()
{
    QFETCH(QString, fall);
    QFETCH(QString, art);
    for (const bool ohneTmp : {false, true}) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ZieOrt ort(dir.path(), fall);
        const SpeErg erg = SicSpe(
            ort.pfad,
            [](SpePuf& aus) {
                aus.schreiben(QByteArrayView("neu"));
                return true;
            },
            ohneTmp);
        if (art.isEmpty()) {
            QVERIFY2(erg, qPrintable(erg.grund + erg.zielArt));
            QVERIFY(ort.geschrieben("neu"));
        } else if (art == QStringLiteral("Fehler")) {
            QCOMPARE(erg.art, SpeErg::Art::Fehler);
            QVERIFY(!erg.grund.isEmpty());
            QVERIFY(ort.unveraendert());
        } else {
            QCOMPARE(erg.art, SpeErg::Art::KeineDatei);
            QCOMPARE(erg.zielArt, art);
            QVERIFY(ort.unveraendert());
            QCOMPARE(DatZieArt(ort.pfad), art);
        }
    }
}

void TstSicSpe::rechteBleiben()
{
    // A replaced file keeps its permissions; a new one gets the umask's.
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("a.ini"));
    QVERIFY(Schreiben(pfad, "alt"));
    QVERIFY(::chmod(QFile::encodeName(pfad).constData(), 0640) == 0);
    QVERIFY(SicSpe(pfad, QByteArrayView("neu")));
    QCOMPARE(Rechte(pfad), mode_t(0640));
    const mode_t maske = ::umask(022);
    const QString neu = dir.filePath(QStringLiteral("b.ini"));
    QVERIFY(SicSpe(neu, QByteArrayView("neu")));
    ::umask(maske);
    QCOMPARE(Rechte(neu), mode_t(0644));
}

void TstSicSpe::schreibFehler_data()
{
    QTest::addColumn<bool>("ohneTmp");
    QTest::newRow("O_TMPFILE") << false;
    QTest::newRow("named temporary file") << true;
}

void TstSicSpe::schreibFehler()
{
    // A file size limit stands for a full disk: the write fails half way,
    // the reason is the system's, the old file stays and nothing is left.
    QFETCH(bool, ohneTmp);
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("gross.vcd"));
    QVERIFY(Schreiben(pfad, "alt"));
    rlimit alt {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &alt) == 0);
    rlimit neu = alt;
    neu.rlim_cur = 512 * 1024;
    auto* vorher = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &neu) == 0);
    const QByteArray mb(1024 * 1024, 'x');
    const SpeErg erg = SicSpe(
        pfad,
        [&](SpePuf& aus) {
            for (int i = 0; i < 4; ++i)
                aus.schreiben(mb);
            return true;
        },
        ohneTmp);
    ::setrlimit(RLIMIT_FSIZE, &alt);
    std::signal(SIGXFSZ, vorher);
    QCOMPARE(erg.art, SpeErg::Art::Fehler);
    QCOMPARE(erg.grund, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(Inhalt(pfad), QByteArray("alt"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("gross.vcd")});

    // A name with a NUL in it is refused, not written under the part before.
    const SpeErg nul = SicSpe(pfad + QChar(0) + QStringLiteral(".x"), QByteArrayView("neu"));
    QCOMPARE(nul.grund, QString::fromLocal8Bit(std::strerror(EINVAL)));
    QCOMPARE(Inhalt(pfad), QByteArray("alt"));

    // A directory that does not exist, one that may not be written.
    const SpeErg fehlt = SicSpe(dir.filePath(QStringLiteral("fehlt/a.csv")), QByteArrayView("x"));
    QCOMPARE(fehlt.grund, QString::fromLocal8Bit(std::strerror(ENOENT)));
    if (::geteuid() != 0) {
        const QString zu = dir.filePath(QStringLiteral("zu"));
        QVERIFY(QDir().mkdir(zu));
        QVERIFY(::chmod(QFile::encodeName(zu).constData(), 0555) == 0);
        const SpeErg verboten = SicSpe(zu + QStringLiteral("/a.csv"), QByteArrayView("x"));
        QCOMPARE(verboten.grund, QString::fromLocal8Bit(std::strerror(EACCES)));
        ::chmod(QFile::encodeName(zu).constData(), 0755);
    }
}

void TstSicSpe::abbruch()
{
    // A writer that gives up replaces nothing and leaves nothing.
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("a.sr"));
    QVERIFY(Schreiben(pfad, "alt"));
    for (const bool ohneTmp : {false, true}) {
        const SpeErg erg = SicSpe(
            pfad,
            [](SpePuf& aus) {
                aus.schreiben(QByteArrayView("halb"));
                return false;
            },
            ohneTmp);
        QCOMPARE(erg.art, SpeErg::Art::Abbruch);
        QVERIFY(SpeMel(pfad, erg).isEmpty());
        QCOMPARE(Inhalt(pfad), QByteArray("alt"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("a.sr")});
    }
}

void TstSicSpe::kill_data()
{
    QTest::addColumn<bool>("ohneTmp");
    QTest::addColumn<bool>("vorhanden");
    QTest::newRow("O_TMPFILE, replacing") << false << true;
    QTest::newRow("O_TMPFILE, new file") << false << false;
    QTest::newRow("named, replacing") << true << true;
}

void TstSicSpe::kill()
{
    // SIGKILL while a megabyte is written and more follows. Through
    // O_TMPFILE the directory holds exactly what it held before; the named
    // fallback leaves its one hidden file, which the next save clears.
    QFETCH(bool, ohneTmp);
    QFETCH(bool, vorhanden);
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("AUFNAHME.VCD"));
    if (vorhanden)
        QVERIFY(Schreiben(pfad, "alt"));
    const QStringList vorher = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QProcess kind;
    kind.start(QStringLiteral(YRN_SPEKIN),
               ohneTmp ? QStringList{pfad, QStringLiteral("benannt")} : QStringList{pfad});
    QVERIFY(kind.waitForStarted());
    QVERIFY(kind.waitForReadyRead(10000));
    QCOMPARE(kind.readLine(), QByteArray("schreibt\n"));
    kind.kill();
    QVERIFY(kind.waitForFinished(10000));
    QCOMPARE(kind.exitStatus(), QProcess::CrashExit);

    QStringList nachher = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (ohneTmp)
        nachher.removeOne(SpeTmpNam(QStringLiteral("AUFNAHME.VCD")));
    QCOMPARE(nachher, vorher);
    if (vorhanden)
        QCOMPARE(Inhalt(pfad), QByteArray("alt"));
    QVERIFY(SicSpe(pfad, [](SpePuf& aus) {
        aus.schreiben(QByteArrayView("neu"));
        return true;
    }, ohneTmp));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("AUFNAHME.VCD")});
    QCOMPARE(Inhalt(pfad), QByteArray("neu"));
}

void TstSicSpe::meldungen()
{
    SpeErg pipe;
    pipe.art = SpeErg::Art::KeineDatei;
    pipe.zielArt = QStringLiteral("eine benannte Pipe");
    QCOMPARE(SpeMel(QStringLiteral("/tmp/x/A.INI"), pipe),
             QStringLiteral("Die Datei\r\n\r\n/tmp/x/A.INI\r\n\r\nist eine benannte Pipe, keine gewöhnliche Datei. "
                            "Es wurde nichts gespeichert."));
    SpeErg voll;
    voll.art = SpeErg::Art::Fehler;
    voll.grund = QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
    QCOMPARE(SpeMel(QStringLiteral("/tmp/x/A.INI"), voll),
             QStringLiteral("Die Datei\r\n\r\n/tmp/x/A.INI\r\n\r\nkonnte nicht gespeichert werden. Eine vorhandene "
                            "Datei bleibt unverändert.\r\n\r\nGrund: Auf dem Gerät ist kein Speicherplatz mehr "
                            "verfügbar"));
    QVERIFY(SpeMel(QStringLiteral("/tmp/x/A.INI"), SpeErg{}).isEmpty());
}

void TstSicSpe::fremdeLinks_data()
{
    QTest::addColumn<bool>("fremd");     // planted by another user (nobody), else by this one
    QTest::addColumn<QString>("ordner"); // "geteilt": sticky and world-writable like /tmp; "seiner": his own
    QTest::addColumn<bool>("insLeere");  // the link points to no file yet
    QTest::addColumn<bool>("folgt");
    QTest::newRow("another's link in a shared folder onto my file") << true << "geteilt" << false << false;
    QTest::newRow("another's dangling link in a shared folder") << true << "geteilt" << true << false;
    QTest::newRow("another's link in his own folder") << true << "seiner" << false << false;
    QTest::newRow("my own link in a shared folder") << false << "geteilt" << false << true;
    QTest::newRow("my own dangling link in a shared folder") << false << "geteilt" << true << true;
}

void TstSicSpe::fremdeLinks()
{
    // A link planted by a second user, as setpriv makes it: the save never
    // follows it, whatever fs.protected_symlinks says, and neither the
    // file it points to nor the place a dangling one names is touched.
    QFETCH(bool, fremd);
    QFETCH(QString, ordner);
    QFETCH(bool, insLeere);
    QFETCH(bool, folgt);
    if (fremd && ::geteuid() != 0)
        QSKIP("a link of another user needs root to plant (setpriv)");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    QVERIFY(!setpriv.isEmpty());
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString opfer = dir.filePath(QStringLiteral("meine.ini"));
    const QString leer = dir.filePath(QStringLiteral("neu.ini"));
    QVERIFY(Schreiben(opfer, "meins"));
    const QString geteilt = dir.filePath(ordner);
    QVERIFY(QDir().mkpath(geteilt));
    if (ordner == QStringLiteral("geteilt"))
        QVERIFY(::chmod(QFile::encodeName(geteilt).constData(), 01777) == 0);
    else
        QVERIFY(::chown(QFile::encodeName(geteilt).constData(), 65534, 65534) == 0);
    const QString link = geteilt + QStringLiteral("/AUFNAHME.VCD");
    const QString ziel = insLeere ? leer : opfer;
    if (fremd) {
        QProcess p;
        p.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "ln", "-s", ziel, link});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
    } else {
        QVERIFY(QFile::link(ziel, link));
    }
    const SpeErg erg = SicSpe(link, QByteArrayView("umgelenkt"));
    if (folgt) {
        QVERIFY2(erg, qPrintable(erg.grund));
        QCOMPARE(Inhalt(ziel), QByteArray("umgelenkt"));
        QVERIFY(QFileInfo(link).isSymLink());
        return;
    }
    QCOMPARE(erg.art, SpeErg::Art::FremdLink);
    QVERIFY(SpeMel(link, erg).contains(QStringLiteral("einem anderen Benutzer gehört")));
    QCOMPARE(Inhalt(opfer), QByteArray("meins"));
    QVERIFY(!QFileInfo::exists(leer));
    QVERIFY(QFileInfo(link).isSymLink());
}

void TstSicSpe::geschuetzt()
{
    // A write-protected file stays unless the user agreed, then it is
    // replaced and keeps its protection; also for root, who could write it.
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("A.VCD"));
    QVERIFY(Schreiben(pfad, "alt"));
    QVERIFY(::chmod(QFile::encodeName(pfad).constData(), 0444) == 0);
    const SpeErg nein = SicSpe(pfad, QByteArrayView("neu"));
    QCOMPARE(nein.art, SpeErg::Art::Geschuetzt);
    QCOMPARE(Inhalt(pfad), QByteArray("alt"));
    QVERIFY(SpeMel(pfad, nein).endsWith(QStringLiteral("ist schreibgeschützt. Es wurde nichts gespeichert.")));
    QVERIFY(SpeGesFra(pfad).endsWith(QStringLiteral("ist schreibgeschützt. Trotzdem ersetzen?")));
    const SpeErg ja = SicSpe(
        pfad,
        [](SpePuf& aus) {
            aus.schreiben(QByteArrayView("neu"));
            return true;
        },
        false, true);
    QVERIFY2(ja, qPrintable(ja.grund));
    QCOMPARE(Inhalt(pfad), QByteArray("neu"));
    QCOMPARE(Rechte(pfad), mode_t(0444));
}

void TstSicSpe::steuerzeichen()
{
    // A pasted line break names no file: nothing is created.
    QTemporaryDir dir;
    for (const char* nam : {"A\nB.vcd", "A\tB.vcd", "A\x7f.vcd"}) {
        const SpeErg erg = SicSpe(dir.filePath(QString::fromLatin1(nam)), QByteArrayView("x"));
        QCOMPARE(erg.art, SpeErg::Art::Fehler);
        QVERIFY(erg.grund.contains(QStringLiteral("Steuerzeichen")));
    }
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TstSicSpe::alteReste()
{
    // A temporary file that a kill between naming and renaming left behind
    // goes with the next save in its folder, whichever target; one that a
    // save running now may still rename stays.
    QTemporaryDir dir;
    const QString alt = dir.filePath(SpeTmpNam(QStringLiteral("X.vcd")));
    const QString frisch = dir.filePath(SpeTmpNam(QStringLiteral("Y.vcd")));
    QVERIFY(Schreiben(alt, "vollständig") && Schreiben(frisch, "gerade"));
    const struct timespec vorher[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(alt).constData(), vorher, 0) == 0);
    QVERIFY(SicSpe(dir.filePath(QStringLiteral("Z.ini")), QByteArrayView("z")));
    QVERIFY(!QFileInfo::exists(alt));
    QVERIFY(QFileInfo::exists(frisch));
}

QTEST_GUILESS_MAIN(TstSicSpe)
#include "tst_sicspe.moc"
