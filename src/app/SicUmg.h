// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A start with raised rights (set-user-ID, file capabilities) runs with the
// caller's environment. The port permission outlives the privilege drop, so
// no code of the caller's choosing may be loaded into the process: the
// variables through which Qt and GTK load plugins and modules from a path
// are removed before the application object exists.
#include <QStringList>

// True when the C library marks the process secure (getauxval(AT_SECURE)).
bool SicSta();

// The variables removed in a secure start, in the order they are checked.
const QStringList& SicUmgNam();

// Removes every variable of SicUmgNam() that is set; returns the names
// removed. Call first thing in main(), while the process has one thread.
QStringList SicUmgRei();
