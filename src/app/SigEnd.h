// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM and SIGINT end the event loop in order, instead of killing the
// process in the middle of a cycle: the handler only writes to a pipe, the
// event loop reads it and quits.
class QCoreApplication;

// Installs the handlers; the event loop of app quits on either signal.
void SigEndEin(QCoreApplication& app);

// The signal that ended the loop (SIGTERM, SIGINT), 0 if none did.
int SigEndSig();
