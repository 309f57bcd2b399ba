// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the program writes a file: settings, names, exports, programs.
// The target is checked after following links: only a regular file or
// nothing may be replaced; a pipe, a device, a socket or a directory is
// refused with its kind named and left as it is. A link is followed only
// when it belongs to the user (or to root outside a shared directory):
// one another user planted, above all in a sticky or world-writable
// directory such as /tmp, could send the data onto any file of the user.
// A write-protected file is replaced only when the caller says the user
// agreed; a name with a control character is refused. The data goes to an unnamed
// file (O_TMPFILE) in the target's directory and gets a name only once it is
// complete and on disk, so a kill at any moment leaves the old file whole and
// no half-written file behind. Writers stream through SpePuf; nothing holds a
// second copy of what is written.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// What a write target is when it exists but is no regular file once links
// are followed ("ein Verzeichnis", "ein Gerät", "eine benannte Pipe",
// "ein Socket"). Empty for a regular file or none.
QString DatZieArt(const QString& pfa);

// The buffered stream a writer fills. After the first failed write it keeps
// the reason and ignores the rest.
class SpePuf {
public:
    explicit SpePuf(int fd) : fd_(fd) { puf_.reserve(Gro); }
    SpePuf(const SpePuf&) = delete;
    SpePuf& operator=(const SpePuf&) = delete;

    void schreiben(QByteArrayView byt);
    void schreiben(char c) { schreiben(QByteArrayView(&c, 1)); }
    // Writes out what is buffered; false once anything failed.
    bool leeren();
    bool ok() const { return fehler_ == 0; }
    // A writer that fails for a reason of its own (errno) says so here.
    void scheitern(int fehler)
    {
        if (fehler_ == 0)
            fehler_ = fehler != 0 ? fehler : 5;  // EIO
    }
    // The file itself, for a writer that must seek (a zip archive): call
    // leeren() before any seek, the buffer follows the file offset.
    int fd() const { return fd_; }
    int fehler() const { return fehler_; }
    qint64 geschrieben() const { return gesamt_; }

private:
    static constexpr qsizetype Gro = 256 * 1024;
    bool roh(const char* p, qsizetype n);

    int fd_;
    int fehler_ = 0;
    qint64 gesamt_ = 0;
    QByteArray puf_;
};

struct SpeErg {
    enum class Art { Ok, KeineDatei, Fehler, Abbruch, FremdLink, Geschuetzt };
    Art art = Art::Ok;
    QString zielArt;  // KeineDatei: what the target is ("eine benannte Pipe")
    QString grund;    // Fehler: the system's reason
    explicit operator bool() const { return art == Art::Ok; }
};

// Writes the file pfa with what schreiber puts into the stream. A writer
// that returns false cancels: nothing is replaced (Abbruch). ohneTmp forces
// the path for file systems without O_TMPFILE (a named temporary file that
// a later save in the same directory clears away). geschuetztErsetzen: the
// user agreed to replace a write-protected file (else Geschuetzt).
using SpeSch = std::function<bool(SpePuf& aus)>;
SpeErg SicSpe(const QString& pfa, const SpeSch& schreiber, bool ohneTmp = false, bool geschuetztErsetzen = false);
SpeErg SicSpe(const QString& pfa, QByteArrayView byt);

// The question before replacing a write-protected file, in the program's
// message style (Yes/No, title "Nachfrage").
QString SpeGesFra(const QString& pfa);

// The German message for a failed save (empty for success and Abbruch):
// "Die Datei … ist eine benannte Pipe, keine gewöhnliche Datei. Es wurde
// nichts gespeichert." or "… konnte nicht gespeichert werden. Eine
// vorhandene Datei bleibt unverändert. Grund: …".
QString SpeMel(const QString& pfa, const SpeErg& erg);

// The name of the temporary file beside a target: ".NAME.yrn-neu" (hidden,
// and one per target, so none accumulate; one left by a kill at the wrong
// moment goes with the next save in that directory).
QString SpeTmpNam(const QString& nam);
