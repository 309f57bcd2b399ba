// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real-time priority for the cycle thread. It asks for a low real-time
// priority, first directly (the process may: RLIMIT_RTPRIO or CAP_SYS_NICE,
// as a service unit grants with LimitRTPRIO=), else through a broker that
// hands it out on a desktop (rtkit, asked by the program's layer above the
// model); where neither grants it, the cycles run at normal priority,
// without a message but with one line in the start note.
#include <QString>

#include <cstdint>
#include <functional>

#include <sys/types.h>

// Low among the real-time priorities (1..99): above every normal thread,
// below the kernel's interrupt threads and rtkit's default limit (20).
inline constexpr int EchPrio = 10;

enum class EchArt : uint8_t {
    Aus,     // turned off (--kein-echtzeit)
    Direkt,  // SCHED_FIFO set by the process itself
    Rtkit,   // granted by rtkit (SCHED_RR)
    Normal,  // neither granted it
};

struct EchErg {
    EchArt art = EchArt::Normal;
    int prio = 0;
    QString grund;  // why not, where it is Normal: what each way answered
};

// The ways to ask: each gets the priority and returns an empty text when it
// was granted, else why not (German, short). An empty function is a way
// that does not exist here.
struct EchWege {
    std::function<QString(int)> direkt;
    std::function<QString(int)> rtkit;
};

// Tries the ways in order, unless aus.
EchErg EchAnf(bool aus, const EchWege& wege, int prio = EchPrio);
// The start note's line for it.
QString EchTex(const EchErg& e);

// The direct way for the thread tid: SCHED_FIFO at prio, not inherited by
// a child process; where RLIMIT_RTPRIO's hard limit allows less, at that.
// Empty when granted.
QString EchDirekt(pid_t tid, int prio);
// The thread's policy now (SCHED_OTHER, SCHED_FIFO, ...), or -1; its
// real-time priority now (0 for a normal thread).
int EchPolitik(pid_t tid);
int EchPrioJetzt(pid_t tid);
