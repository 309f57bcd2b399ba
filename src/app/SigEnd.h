// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGINT and SIGHUP end the event loop in order, instead of
// killing the process in the middle of a cycle: the handler only writes to
// a pipe, the event loop reads it and quits. SIGPIPE is ignored.
class QCoreApplication;

// Installs the handlers; the event loop of app quits on either signal.
void SigEndEin(QCoreApplication& app);

// The signal that ended the loop (SIGTERM, SIGINT, SIGHUP), 0 if none did.
int SigEndSig();
