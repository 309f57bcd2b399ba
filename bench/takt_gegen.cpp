// SPDX-License-Identifier: GPL-3.0-or-later
// The least a program can do for the work of two operating sides: the peer
// bench_takt measures the program against. The same bus library and
// simulated module as the program, no Qt event loop, no window.
// "--art=eins" (the default, the one-phase peer): one absolute timerfd and
// one blocking read per tick, both sides' cycles in each tick. The named
// variants beside it: "--art=zwei", two timerfds on one grid, polled, both
// read (three system calls per tick); "--art=versetzt", the same with the
// output side 0.43 ms behind (two wake-ups per tick). Prints one line of
// figures (key=value) measured as bench_takt measures the program:
// intervals from the cycles' own time stamps, CPU of the process from
// getrusage.
//
//   bench_takt_gegen --dauer=S [--ms=N] [--art=eins|zwei|versetzt] [--zugriff-ns=N] [--wechseln] [--fifo]
//
// --wechseln: all 16 outputs toggle every output cycle. --fifo: the loop runs
// at SCHED_FIFO 10 (as the program's cycle thread where it is allowed).
#include "Quantil.h"
#include "bus/KanAnz.h"
#include "bus/KanZyk.h"
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "shared/FarInd.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace {

long long MonNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

double CpuSek()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec)
           + static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

long Weckungen()
{
    long w = -1;
    if (FILE* f = std::fopen("/proc/thread-self/status", "r")) {
        char z[256];
        while (std::fgets(z, sizeof z, f))
            if (std::strncmp(z, "voluntary_ctxt_switches:", 24) == 0)
                w = std::strtol(z + 24, nullptr, 10);
        std::fclose(f);
    }
    return w;
}

// The cycles' view of the channels: colours in an array, no displays.
class FelAnz final : public KanAnz {
public:
    FelAnz() { far_.fill(FarWei); }
    int16_t AnzFar(Kanal k, int16_t bit) const override { return far_[Idx(k, bit)]; }
    void AnzFarSet(Kanal k, int16_t bit, int16_t farbe) override { far_[Idx(k, bit)] = farbe; }
    void DezAnzSet(Kanal, const QString&) override {}
    void HexAnzSet(Kanal, const QString&) override {}
    void EinWerAnz(int, int) override {}

private:
    static size_t Idx(Kanal k, int16_t bit) { return static_cast<size_t>(k) * 8 + static_cast<size_t>(bit); }
    std::array<int16_t, 32> far_{};
};

int TimAuf(long long erstNs, long long schrittNs)
{
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec z{};
    z.it_interval.tv_sec = static_cast<time_t>(schrittNs / 1000000000LL);
    z.it_interval.tv_nsec = static_cast<long>(schrittNs % 1000000000LL);
    z.it_value.tv_sec = static_cast<time_t>(erstNs / 1000000000LL);
    z.it_value.tv_nsec = static_cast<long>(erstNs % 1000000000LL);
    timerfd_settime(fd, TFD_TIMER_ABSTIME, &z, nullptr);
    return fd;
}

void Seite(const char* name, const std::vector<long long>& t, double sek)
{
    std::vector<double> d;
    for (size_t i = 1; i < t.size(); ++i)
        d.push_back(static_cast<double>(t[i] - t[i - 1]) / 1000.0);
    std::printf(" %s_pro_s=%.1f %s_p99_us=%.0f %s_max_us=%.0f", name, static_cast<double>(t.size()) / sek, name,
                Quantil(d, 0.99), name, d.empty() ? 0.0 : *std::max_element(d.begin(), d.end()));
}

std::string Wert(int argc, char** argv, const char* name, const char* vor)
{
    const std::string v = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], v.c_str(), v.size()) == 0)
            return argv[i] + v.size();
    return vor;
}

bool Schalter(int argc, char** argv, const char* name)
{
    const std::string v = std::string("--") + name;
    for (int i = 1; i < argc; ++i)
        if (v == argv[i])
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const double dauer = std::stod(Wert(argc, argv, "dauer", "10"));
    const std::string art = Wert(argc, argv, "art", "eins");
    const long long schritt = 1000000LL * std::stoll(Wert(argc, argv, "ms", "1"));
    const std::chrono::nanoseconds zug{std::stoll(Wert(argc, argv, "zugriff-ns", "0"))};
    const bool wechseln = Schalter(argc, argv, "wechseln");
    if (art != "eins" && art != "zwei" && art != "versetzt") {
        std::fprintf(stderr, "bench_takt_gegen: --art=eins|zwei|versetzt\n");
        return 2;
    }
    if (Schalter(argc, argv, "fifo")) {
        sched_param p{};
        p.sched_priority = 10;
        if (sched_setscheduler(0, SCHED_FIFO, &p) != 0)
            std::perror("bench_takt_gegen: SCHED_FIFO");
    }

    SimMod sim(zug);
    ModBus bus(sim);
    FelAnz anz;
    std::vector<long long> ein, aus;
    const auto platz = static_cast<size_t>(dauer * 1e9 / static_cast<double>(schritt) * 1.1 + 100);
    ein.reserve(platz);
    aus.reserve(platz);

    int16_t farbe = FarBla;
    const auto einSeite = [&](long long jetzt) {
        EinKanAkt(bus, anz);
        ein.push_back(jetzt);
    };
    const auto ausSeite = [&](long long jetzt) {
        if (wechseln) {
            for (int16_t b = 0; b < 8; ++b) {
                anz.AnzFarSet(Kanal::A0, b, farbe);
                anz.AnzFarSet(Kanal::A1, b, farbe);
            }
            farbe = farbe == FarBla ? FarWei : FarBla;
        }
        AusKanAkt(bus, anz);
        aus.push_back(jetzt);
    };

    const double cpu0 = CpuSek();
    const long weck0 = Weckungen();
    const long long t0 = MonNs();
    const long long ende = t0 + static_cast<long long>(dauer * 1e9);
    const long long erst = t0 + schritt;
    if (art == "eins") {
        // One timer, one blocking read per tick: the least a tick can cost.
        const int fd = TimAuf(erst, schritt);
        while (MonNs() < ende) {
            uint64_t n = 0;
            if (read(fd, &n, sizeof n) != sizeof n)
                continue;
            const long long jetzt = MonNs();
            einSeite(jetzt);
            ausSeite(jetzt);
        }
    } else {
        std::array<pollfd, 2> fds{};
        fds[0] = {TimAuf(erst, schritt), POLLIN, 0};
        fds[1] = {TimAuf(erst + (art == "versetzt" ? 430000 : 0), schritt), POLLIN, 0};
        while (MonNs() < ende) {
            if (poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                uint64_t n = 0;
                if (read(fds[i].fd, &n, sizeof n) != sizeof n)
                    continue;
                const long long jetzt = MonNs();
                if (i == 0)
                    einSeite(jetzt);
                else
                    ausSeite(jetzt);
            }
        }
    }
    const double sek = static_cast<double>(MonNs() - t0) / 1e9;
    const double cpu = CpuSek() - cpu0;
    const long weck = Weckungen() - weck0;
    std::printf("cpu_prozent=%.3f weck_pro_s=%.0f", 100.0 * cpu / sek, static_cast<double>(weck) / sek);
    Seite("ein", ein, sek);
    Seite("aus", aus, sek);
    std::printf("\n");
    return 0;
}
