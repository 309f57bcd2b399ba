// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the benchmark programs: process figures from the kernel,
// quantiles, options, waiting with the event loop running, a counter of
// paint events and a message presenter that answers at once.
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "Quantil.h"
#include "shared/MelBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// Monotonic clock in nanoseconds, comparable between processes.
inline long long MonNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Processor time of the process (user and system, all threads) in seconds.
inline double CpuSek()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec)
           + static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// A "Name:   123 kB" line of a /proc status file, or -1.
inline long ProStaWer(const char* datei, const char* name)
{
    long wert = -1;
    if (FILE* f = std::fopen(datei, "r")) {
        char zeile[256];
        const size_t n = std::strlen(name);
        while (std::fgets(zeile, sizeof zeile, f))
            if (std::strncmp(zeile, name, n) == 0 && zeile[n] == ':') {
                wert = std::strtol(zeile + n + 1, nullptr, 10);
                break;
            }
        std::fclose(f);
    }
    return wert;
}

// Peak resident memory of the process so far, in KiB: the kernel's high
// water mark, which counts every page the process ever held resident.
inline long SpiRssKib()
{
    return ProStaWer("/proc/self/status", "VmHWM");
}

// How often the calling thread has gone to sleep and been woken again: each
// wake-up of an event loop that waited is one voluntary context switch.
inline long Weckungen()
{
    return ProStaWer("/proc/thread-self/status", "voluntary_ctxt_switches");
}

// Resident memory now, in KiB.
inline long RssKib()
{
    long gesamt = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &gesamt, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Differences of consecutive time stamps (ns) in microseconds.
inline std::vector<double> AbsUs(const std::vector<long long>& t)
{
    std::vector<double> d;
    for (size_t i = 1; i < t.size(); ++i)
        d.push_back(static_cast<double>(t[i] - t[i - 1]) / 1000.0);
    return d;
}

// Takes "--name=value" out of the arguments (Google Benchmark would refuse
// it); the value, or fallback when it is absent.
inline std::string ArgNeh(int& argc, char** argv, const char* name, const std::string& fallback)
{
    const std::string vor = std::string("--") + name + "=";
    std::string wert = fallback;
    int j = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], vor.c_str(), vor.size()) == 0)
            wert = argv[i] + vor.size();
        else
            argv[j++] = argv[i];
    }
    argc = j;
    argv[argc] = nullptr;
    return wert;
}

// Keeps the event loop running for msek milliseconds.
inline void Warten(int msek)
{
    QEventLoop schleife;
    QTimer::singleShot(msek, Qt::PreciseTimer, &schleife, &QEventLoop::quit);
    schleife.exec();
}

// Counts paint events per widget, for every widget of the application.
class MalZae final : public QObject {
public:
    MalZae() { qApp->installEventFilter(this); }
    ~MalZae() override { qApp->removeEventFilter(this); }

    long zahl = 0;
    QHash<QString, long> jeName;  // by objectName (class name if it has none)
    bool namen = false;           // record names too

    void leeren()
    {
        zahl = 0;
        jeName.clear();
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint && obj->isWidgetType()) {
            ++zahl;
            if (namen) {
                const QString n = obj->objectName().isEmpty() ? QString::fromLatin1(obj->metaObject()->className())
                                                              : obj->objectName();
                ++jeName[n];
            }
        }
        return false;
    }
};

// Answers every message at once (OK, or No to a question).
class StiMel final : public MelPra {
public:
    int16_t zeigen(QWidget*, const QString& tex, int16_t sti, const QString&) override
    {
        letzte = tex;
        ++zahl;
        return sti == MelStiJaNein ? MelAntNein : MelAntOk;
    }
    QString letzte;
    int zahl = 0;
};
