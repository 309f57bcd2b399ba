// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The targets a save meets, one of each kind, for the tables of the save
// tests: nothing, a regular file, a named pipe, a device, a socket, a
// directory, a link to each, a link to nothing and a loop of links. A
// refused target must be exactly as it was afterwards.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// "" = written; "Fehler" = refused with the system's reason; else the kind
// the message names.
inline void ZieTabDaten()
{
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QString>("art");
    const struct {
        const char* fall;
        const char* art;
    } z[] = {
        {"nichts", ""},
        {"datei", ""},
        {"link-datei", ""},
        {"link-nichts", ""},
        {"fifo", "eine benannte Pipe"},
        {"link-fifo", "eine benannte Pipe"},
        {"geraet", "ein Gerät"},
        {"link-geraet", "ein Gerät"},
        {"socket", "ein Socket"},
        {"link-socket", "ein Socket"},
        {"verzeichnis", "ein Verzeichnis"},
        {"link-verzeichnis", "ein Verzeichnis"},
        {"link-schleife", "Fehler"},
    };
    for (const auto& r : z)
        QTest::newRow(r.fall) << QString::fromLatin1(r.fall) << QString::fromUtf8(r.art);
}

class ZieOrt {
public:
    // Builds the target of fall in dir; pfad is where the save goes.
    ZieOrt(const QString& dir, const QString& fall, const QString& nam = QStringLiteral("ziel"))
        : dir_(dir), nam_(nam)
    {
        const QString ziel = dir + QLatin1Char('/') + nam;
        const QString link = fall.startsWith(QStringLiteral("link-")) ? fall.mid(5) : QString();
        const QString art = link.isEmpty() ? fall : link;
        QString wirklich = ziel;
        if (!link.isEmpty())
            wirklich = dir + QStringLiteral("/wirklich");
        if (art == QStringLiteral("datei")) {
            QFile f(wirklich);
            if (f.open(QIODevice::WriteOnly))
                f.write("alt");
        } else if (art == QStringLiteral("fifo")) {
            ::mkfifo(QFile::encodeName(wirklich).constData(), 0600);
        } else if (art == QStringLiteral("geraet")) {
            wirklich = QStringLiteral("/dev/null");
        } else if (art == QStringLiteral("socket")) {
            sock_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a {};
            a.sun_family = AF_UNIX;
            const QByteArray n = QFile::encodeName(wirklich);
            std::strncpy(a.sun_path, n.constData(), sizeof a.sun_path - 1);
            ::bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else if (art == QStringLiteral("verzeichnis")) {
            QDir().mkpath(wirklich);
        } else if (art == QStringLiteral("schleife")) {
            wirklich = dir + QStringLiteral("/ziel2");
            QFile::link(ziel, wirklich);
        }
        if (!link.isEmpty())
            QFile::link(wirklich, ziel);
        pfad = art == QStringLiteral("geraet") && link.isEmpty() ? wirklich : ziel;
        wirklich_ = wirklich;
        vorher_ = Art(pfad);
        wirklichVorher_ = Art(wirklich);
        eintraege_ = Eintraege();
    }
    ~ZieOrt()
    {
        if (sock_ >= 0)
            ::close(sock_);
    }
    ZieOrt(const ZieOrt&) = delete;
    ZieOrt& operator=(const ZieOrt&) = delete;

    // The path and what it points to are of the kind they were, and no
    // entry came or went in the directory.
    bool unveraendert() const
    {
        return Art(pfad) == vorher_ && Art(wirklich_) == wirklichVorher_ && Eintraege() == eintraege_;
    }
    // After a successful save: the file the path leads to holds inhalt, a
    // link is still a link, and the directory holds nothing new but the
    // file a link to nothing named.
    bool geschrieben(const QByteArray& inhalt) const
    {
        QFile f(pfad);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != inhalt)
            return false;
        if ((Art(pfad) & S_IFMT) != (vorher_ & S_IFMT) && vorher_ != 0)
            return false;
        QStringList soll = eintraege_;
        if (!soll.contains(nam_))
            soll << nam_;
        if (!soll.contains(QStringLiteral("wirklich")) && wirklich_.endsWith(QStringLiteral("/wirklich")))
            soll << QStringLiteral("wirklich");
        soll.sort();
        return Eintraege() == soll;
    }
    QStringList Eintraege() const
    {
        return QDir(dir_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name);
    }

    QString pfad;

private:
    static mode_t Art(const QString& p)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_mode : 0;
    }
    QString dir_, nam_, wirklich_;
    mode_t vorher_ = 0, wirklichVorher_ = 0;
    QStringList eintraege_;
    int sock_ = -1;
};
