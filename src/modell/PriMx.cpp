// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/PriMx.h"

#include <cstdio>
#include <cstdlib>

PriMx::PriMx() : mx_()
{
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    // Where the system lacks the protocol, a plain mutex still locks.
    pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_INHERIT);
    if (pthread_mutex_init(&mx_, &a) != 0) {
        std::perror("yrn-win: pthread_mutex_init");
        std::abort();
    }
    pthread_mutexattr_destroy(&a);
}

PriMx::~PriMx()
{
    pthread_mutex_destroy(&mx_);
}

void PriMx::lock()
{
    // Fails only on a fault of the caller (a lock it already holds).
    if (pthread_mutex_lock(&mx_) != 0)
        std::abort();
}

void PriMx::unlock()
{
    pthread_mutex_unlock(&mx_);
}

bool PriMx::try_lock()
{
    return pthread_mutex_trylock(&mx_) == 0;
}
