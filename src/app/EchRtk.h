// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real-time priority through rtkit (org.freedesktop.RealtimeKit1 on the
// system bus), the way a desktop session hands it out to a user's program,
// and the request for the model's cycle thread as the program makes it at
// start.
#include "modell/EchZei.h"

#include <QString>

#include <sys/types.h>

class KanMod;

// Asks rtkit to make the thread tid of this process real-time at prio (or
// at rtkit's highest, where that is lower). rtkit grants it only to a
// process whose RLIMIT_RTTIME is set within its own limit, so that limit is
// set first: a thread that runs that long without sleeping is stopped by
// the kernel rather than locking up its core. Waits at most a second for
// the bus. Empty when granted, else why not (German, short).
QString RtkAnf(pid_t tid, int prio);

// The whole request for the model's cycle thread: directly, else through
// rtkit, unless aus. The line for the start note comes back in the result.
EchErg EchZyk(KanMod& mod, bool aus);
