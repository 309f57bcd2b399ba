#pragma once
// Dropping every privilege once the port permission is held: the
// capabilities (effective, permitted, inheritable, ambient, and the bounding
// set where CAP_SETPCAP allows), and a set-user-ID or set-group-ID root back
// to the real user. ioperm access lives in the thread's I/O bitmap and
// survives all of this, so the GUI can drive the port without any right.
//
// Capabilities belong to a thread: this must run while the process has only
// its main thread, before QApplication exists; the check refuses otherwise.
#include <QString>
#include <cstdint>

struct RecErg {
    bool ok = false;
    QString rest;  // what is left when not ok, for the message
};

// Drops and then verifies (RecPru). sonde is a port outside the granted
// range: after the drop a request for it must fail.
RecErg RecAbl(uint16_t sonde);

// Only the check: no capability in any set, real = effective = saved IDs,
// one thread, and ioperm for sonde refused.
RecErg RecPru(uint16_t sonde);
