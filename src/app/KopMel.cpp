// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KopMel.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>

bool KopJou()
{
    const char* js = std::getenv("JOURNAL_STREAM");
    if (!js || !*js)
        return false;
    // Inherited by a child whose stderr went elsewhere, the variable alone
    // says nothing: the descriptor must be that very stream.
    struct stat st = {};
    if (fstat(2, &st) != 0)
        return false;
    unsigned long long dev = 0, ino = 0;
    if (std::sscanf(js, "%llu:%llu", &dev, &ino) != 2)
        return false;
    return st.st_dev == dev && st.st_ino == ino;
}

bool KopDie()
{
    const char* id = std::getenv("INVOCATION_ID");
    return id && *id;
}

void KopMel(KopPri pri, const QString& text)
{
    static const bool jou = KopJou();
    QByteArray aus;
    for (const QString& zeile : text.split(QLatin1Char('\n'))) {
        // The journal names the program already (SyslogIdentifier); every
        // line carries the priority, or the journal files it at the default.
        if (jou)
            aus += '<' + QByteArray::number(int(pri)) + '>';
        else
            aus += "yrn-win: ";
        aus += zeile.toLocal8Bit();
        aus += '\n';
    }
    // One write, so lines of two messages never interleave; an error (the
    // reader has gone, SIGPIPE is ignored) is nothing the program can fix.
    (void)!std::fwrite(aus.constData(), 1, size_t(aus.size()), stderr);
    std::fflush(stderr);
}

namespace {

QString WieDat()
{
    const QString dir = qEnvironmentVariable("RUNTIME_DIRECTORY").section(u':', 0, 0);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/letzter-fehler");
}

}  // namespace

void KopFeh(const QString& text)
{
    const QString pfad = WieDat();
    if (pfad.isEmpty()) {
        KopMel(KopPri::Fehler, text);
        return;
    }
    // "<first time> <count>" and the text: what was said, when, how often since.
    const qint64 jetzt = QDateTime::currentSecsSinceEpoch();
    qint64 seit = 0, anzahl = 0;
    QFile f(pfad);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray kopf = f.readLine(64).trimmed();
        const QString alt = QString::fromUtf8(f.read(64 * 1024));
        const QList<QByteArray> w = kopf.split(' ');
        if (w.size() == 2 && alt == text) {
            seit = w[0].toLongLong();
            anzahl = w[1].toLongLong();
        }
        f.close();
    }
    const bool sagen = anzahl == 0 || jetzt - seit >= KopWieSek || jetzt < seit;
    if (sagen)
        KopMel(KopPri::Fehler, anzahl == 0 ? text
                                           : text + QStringLiteral("\n(unverändert seit %1, %2 Versuche)")
                                                        .arg(QDateTime::fromSecsSinceEpoch(seit).toString(
                                                                 QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                                                        .arg(anzahl + 1));
    QSaveFile neu(pfad);
    if (neu.open(QIODevice::WriteOnly)) {
        neu.write(QByteArray::number(sagen ? jetzt : seit) + ' ' + QByteArray::number(sagen ? 1 : anzahl + 1)
                  + '\n' + text.toUtf8());
        neu.commit();
    }
}

void KopFehVor()
{
    if (const QString pfad = WieDat(); !pfad.isEmpty())
        QFile::remove(pfad);
}

void KopBen(const QString& zustand)
{
    (void)sd_notify(0, zustand.toUtf8().constData());
}

KopWac::KopWac(QObject* parent) : QObject(parent)
{
    uint64_t us = 0;
    if (sd_watchdog_enabled(0, &us) <= 0 || us == 0)
        return;
    ms_ = int(std::max<uint64_t>(us / 2000, 1));
    auto* tim = new QTimer(this);
    tim->setTimerType(Qt::CoarseTimer);
    connect(tim, &QTimer::timeout, this, [] { (void)sd_notify(0, "WATCHDOG=1"); });
    tim->start(ms_);
    (void)sd_notify(0, "WATCHDOG=1");
}
