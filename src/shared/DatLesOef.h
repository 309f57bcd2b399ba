// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a file the user named for reading, without ever waiting on it.
// A check of the path ("is a regular file") followed by an open races with
// the file being swapped for a named pipe, and an open or read of a pipe,
// a device or a procfs/FUSE file can block the window for good. So the file
// is opened with O_NONBLOCK, the open descriptor is examined with fstat,
// and only a regular file is read; a read that would block fails.
#include <QByteArray>
#include <QString>
#include <memory>

class QFile;

struct DatOef {
    std::unique_ptr<QFile> datei;  // open for reading; null on failure
    int fehler = 0;                // errno of the failure; 0 if not a regular file
    bool keineDatei = false;       // it exists but is no regular file
};

DatOef DatLesOef(const QString& pfa);

// Reads at most max bytes from an open file. False if a read fails (also one
// that would block); daten then holds what was read before.
bool DatBisLes(QFile& datei, qint64 max, QByteArray& daten);

// The system's reason for an errno, in the user's language as the C library
// has it (for messages after a German text).
QString SysGru(int fehler);
