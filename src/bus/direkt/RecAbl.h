// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dropping every privilege once the port permission is held: the
// capabilities (effective, permitted, inheritable, ambient, and the bounding
// set where CAP_SETPCAP allows), and a set-user-ID or set-group-ID root back
// to the real user. ioperm access lives in the thread's I/O bitmap and
// survives all of this, so the GUI can drive the port without any right.
//
// Capabilities belong to a thread: this must run while the process has only
// its main thread, before QApplication exists; the check refuses otherwise.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <sys/types.h>

struct RecErg {
    bool ok = false;
    QString rest;       // what is left when not ok, for the message
    bool root = false;  // still root: a plain root start, which keeps working
};

// The user a start under sudo becomes: SUDO_UID and SUDO_GID of a real UID 0
// process, when both are plain decimal numbers of a user other than root.
// Otherwise nothing (no sudo start, or values that cannot be trusted).
struct RecZie {
    uid_t uid = 0;
    gid_t gid = 0;
};
std::optional<RecZie> SudZie(uid_t realUid, const char* sudoUid, const char* sudoGid);

// Drops and then verifies (RecPru). sonde is a port outside the granted
// range: after the drop a request for it must fail. With zie (a start under
// sudo) the process becomes that user: the user's supplementary groups,
// then group, then user, each as real, effective and saved ID; HOME, USER
// and LOGNAME follow. A set-user-ID root start keeps the caller's own
// supplementary groups, a plain root start has none.
RecErg RecAbl(uint16_t sonde, std::optional<RecZie> zie = std::nullopt);

// Only the check: no capability in any set, real = effective = saved IDs,
// one thread, and ioperm for sonde refused. ohneRoot (after a sudo start):
// any UID or GID 0 left, supplementary groups included, counts as well.
RecErg RecPru(uint16_t sonde, bool ohneRoot = false);
