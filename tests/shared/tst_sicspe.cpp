// SPDX-License-Identifier: GPL-3.0-or-later
// The checked save: which targets it replaces, that a failure leaves the
// old file whole with the system's reason, and that nothing is left beside
// the target, not even after a kill in the middle of writing.
#include "shared/SicSpe.h"
#include "support/ZieTab.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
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

QTEST_GUILESS_MAIN(TstSicSpe)
#include "tst_sicspe.moc"
