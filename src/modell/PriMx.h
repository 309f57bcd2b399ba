// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A mutex with priority inheritance, for the locks the cycle thread shares
// with threads of normal priority: where the cycle thread runs with
// real-time priority and waits for such a lock, the holder runs at its
// priority until it lets go, so a CPU hog that preempted the holder cannot
// hold up a tick (priority inversion). Usable with std::lock_guard,
// std::unique_lock and std::condition_variable_any.
#include <pthread.h>

class PriMx {
public:
    PriMx();
    ~PriMx();
    PriMx(const PriMx&) = delete;
    PriMx& operator=(const PriMx&) = delete;

    void lock();
    void unlock();
    bool try_lock();

private:
    pthread_mutex_t mx_;
};
