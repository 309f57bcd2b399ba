// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic operation at 1 ms, the real program object against the least a
// program can do for the same work. Each case runs the program (both sides
// at "Start" with 1 ms, the channel window shown; the platform is what
// QT_QPA_PLATFORM says) for --dauer=SECONDS (default 10), then, in the same
// run under the same conditions, the peer bench_takt_gegen: one-phase (both
// timerfds on one grid, one wake-up per tick, as the program) and, in the
// quiet cases, the two-phase one beside it. Both sides are measured the same
// way: cycles per second and the p99 and largest interval from the cycles'
// own time stamps (for the program, the model's), the CPU share of the
// process from getrusage (and the cycle thread's part of it), the wake-ups
// of the cycle thread (voluntary context switches).
//
// Cases: quiet; all 16 outputs toggling every ms; two CPU hogs
// (stress-ng --cpu 2) on the process's cores with and without real-time
// priority (--kerne=A,B pins the process, and so the hogs and the peer, to
// two cores; the real-time case needs root, as chrt grants it to the cycle
// thread from outside); 780 Modbus writes per second from a client on
// loopback.
#include "BenPro.h"

#include "channels/KanWid.h"
#include "remote/ModSer.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHostAddress>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

double DauerSek = 10.0;
std::string Gegen;  // path of bench_takt_gegen

// The program object gives up every right at its start, as the program
// does. Real-time priority then comes from outside, as rtkit grants it on a
// desktop: from a child forked before that, which keeps root's rights and
// sets SCHED_FIFO on the threads it is sent.
int ZuGeb = -1, VonGeb = -1;

void GebStarten()
{
    int anf[2], ant[2];
    if (pipe(anf) != 0 || pipe(ant) != 0)
        return;
    if (fork() == 0) {
        close(anf[1]);
        close(ant[0]);
        int tid_prio[2];
        while (read(anf[0], tid_prio, sizeof tid_prio) == static_cast<ssize_t>(sizeof tid_prio)) {
            sched_param p{};
            p.sched_priority = tid_prio[1];
            int r = sched_setscheduler(tid_prio[0], SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0 ? 0 : errno;
            if (write(ant[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r))
                break;
        }
        _exit(0);
    }
    close(anf[0]);
    close(ant[1]);
    ZuGeb = anf[1];
    VonGeb = ant[0];
}

// 0 when the thread got SCHED_FIFO at prio, else an errno.
int Gewaehren(pid_t tid, int prio)
{
    const int a[2] = {tid, prio};
    int r = ENOSYS;
    if (ZuGeb < 0 || write(ZuGeb, a, sizeof a) != static_cast<ssize_t>(sizeof a)
        || read(VonGeb, &r, sizeof r) != static_cast<ssize_t>(sizeof r))
        return ENOSYS;
    return r;
}

struct Lauf {
    bool wechseln = false;     // all 16 outputs toggle every ms
    bool last = false;         // two CPU hogs on the process's cores
    bool echtzeit = false;     // the cycle thread asks for real-time priority
    int modbus = 0;            // Modbus writes per second; -1: one pipelining writer, as fast as answered;
                               // -2: that writer and 63 connections reading the inputs as fast as answered
    long long zugNs = 0;       // cost of a simulated port access
    bool zweiphasig = false;   // also run the two-timerfd peer
    int ms = 1;                // both sides' interval
};

// The cycles that started within [t0, t1), by their own time stamps.
void SeiZah(benchmark::State& st, const std::string& vor, std::vector<long long> t, long long t0, long long t1)
{
    std::erase_if(t, [t0, t1](long long z) { return z < t0 || z >= t1; });
    const double sek = static_cast<double>(t1 - t0) / 1e9;
    const std::vector<double> d = AbsUs(t);
    st.counters[vor + "_pro_s"] = static_cast<double>(t.size()) / sek;
    st.counters[vor + "_p99_us"] = Quantil(d, 0.99);
    st.counters[vor + "_max_us"] = d.empty() ? 0.0 : *std::max_element(d.begin(), d.end());
}

// CPU time of a thread of this process, in seconds.
double ThrCpu(pthread_t t)
{
    clockid_t c{};
    timespec ts{};
    if (pthread_getcpuclockid(t, &c) != 0 || clock_gettime(c, &ts) != 0)
        return 0.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long TidWeck(pid_t tid)
{
    const std::string p = "/proc/self/task/" + std::to_string(tid) + "/status";
    return ProStaWer(p.c_str(), "voluntary_ctxt_switches");
}

pid_t Starten(const std::vector<std::string>& arg)
{
    std::vector<char*> a;
    for (const std::string& s : arg)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, a[0], nullptr, nullptr, a.data(), environ) != 0)
        return -1;
    return pid;
}

// Runs the peer (at SCHED_FIFO 10 where fifo) and puts its figures into
// the counters under vor.
void GegRun(benchmark::State& st, const std::string& vor, std::vector<std::string> arg, bool fifo)
{
    arg.insert(arg.begin(), {Gegen, "--dauer=" + std::to_string(DauerSek)});
    int aus[2];
    if (pipe(aus) != 0)
        return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, aus[1], 1);
    posix_spawn_file_actions_addclose(&fa, aus[0]);
    std::vector<char*> a;
    for (const std::string& t : arg)
        a.push_back(const_cast<char*>(t.c_str()));
    a.push_back(nullptr);
    pid_t pid = -1;
    const int r = posix_spawn(&pid, a[0], &fa, nullptr, a.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(aus[1]);
    if (r != 0) {
        close(aus[0]);
        st.SkipWithError("bench_takt_gegen startet nicht");
        return;
    }
    if (fifo)
        st.counters[vor + "_fifo"] = Gewaehren(pid, EchPrio) == 0 ? 1 : 0;
    FILE* f = fdopen(aus[0], "r");
    char zeile[1024] = {};
    const bool ok = f && std::fgets(zeile, sizeof zeile, f) != nullptr;
    if (f)
        std::fclose(f);
    waitpid(pid, nullptr, 0);
    if (!ok)
        return;
    std::istringstream in(zeile);
    std::string paar;
    while (in >> paar) {
        const size_t g = paar.find('=');
        if (g != std::string::npos)
            st.counters[vor + "_" + paar.substr(0, g)] = std::stod(paar.substr(g + 1));
    }
}

// A Modbus client writing holding register 0 (A0) n times a second,
// paced on the absolute clock, each request answered before the next.
class ModSch {
public:
    ModSch(quint16 port, int n) : thr_([this, port, n] { lauf(port, n); }) {}
    ~ModSch() { beenden(); }
    // Ends the client; what it sent.
    std::vector<std::pair<long long, uint8_t>> beenden()
    {
        ende_ = true;
        if (thr_.joinable())
            thr_.join();
        return gesendet;
    }
    long geschrieben() const { return zahl_.load(); }
    // When each write was sent (monotonic ns) and the byte it wrote; read
    // after the destructor has joined the thread.
    std::vector<std::pair<long long, uint8_t>> gesendet;

private:
    void lauf(quint16 port, int n)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return;
        }
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        const long schritt = 1000000000L / n;
        uint16_t kennung = 0;
        while (!ende_) {
            ++kennung;
            const unsigned char w = (kennung & 1) ? 0xFF : 0x00;
            const unsigned char anf[12] = {uint8_t(kennung >> 8), uint8_t(kennung), 0, 0, 0, 6, 1, 6, 0, 0, 0, w};
            unsigned char ant[64];
            gesendet.emplace_back(MonNs(), w);
            if (send(fd, anf, sizeof anf, 0) != static_cast<ssize_t>(sizeof anf) || recv(fd, ant, sizeof ant, 0) <= 0)
                break;
            ++zahl_;
            t.tv_nsec += schritt;
            while (t.tv_nsec >= 1000000000L) {
                t.tv_nsec -= 1000000000L;
                ++t.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
        }
        close(fd);
    }

    std::atomic<bool> ende_ = false;
    std::atomic<long> zahl_ = 0;
    std::thread thr_;
};

// Send to edge: for each change of A0 at the module (the latch reached 00
// or FF), the last write of that byte sent before it. Changes that two
// writes between two output cycles cancelled never reach the module and
// have no edge.
void KanLat(benchmark::State& st, const std::vector<std::pair<long long, uint8_t>>& gesendet,
            const std::vector<std::pair<long long, uint8_t>>& kanten)
{
    std::vector<double> us;
    size_t j = 0;
    for (const auto& [t, w] : kanten) {
        while (j < gesendet.size() && gesendet[j].first <= t)
            ++j;
        for (size_t i = j; i-- > 0;)
            if (gesendet[i].second == w) {
                us.push_back(static_cast<double>(t - gesendet[i].first) / 1000.0);
                break;
            }
    }
    st.counters["kante_n"] = static_cast<double>(us.size());
    st.counters["kante_p50_us"] = Quantil(us, 0.5);
    st.counters["kante_p99_us"] = Quantil(us, 0.99);
    st.counters["kante_max_us"] = us.empty() ? 0.0 : *std::max_element(us.begin(), us.end());
}

// One Modbus client on one connection sending requests as fast as the
// server answers, tiefe of them in flight: FC 06 writes of holding register
// 0 (the default), or reads of the 16 discrete inputs (FC 02).
class ModFlu {
public:
    explicit ModFlu(quint16 port, bool lesen = false, int tiefe = 64)
        : fkt_(lesen ? 2 : 6), antLaenge_(lesen ? 11 : 12), tiefe_(tiefe), thr_([this, port] { lauf(port); })
    {
    }
    ~ModFlu()
    {
        ende_ = true;
        // The server answers on the caller's thread, which waits here: a
        // receive still waiting for answers is ended by the shutdown.
        const int fd = fd_.load();
        if (fd >= 0)
            shutdown(fd, SHUT_RDWR);
        thr_.join();
        if (fd_ >= 0)
            close(fd_);
    }
    long geschrieben() const { return zahl_.load(); }

private:
    void lauf(quint16 port)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return;
        }
        fd_ = fd;  // closed by the destructor, after the thread
        const int nodelay = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nodelay, sizeof nodelay);
        std::vector<unsigned char> stapel;
        std::vector<unsigned char> ant(size_t(antLaenge_ * tiefe_));
        uint16_t kennung = 0;
        int offen = 0;
        size_t rest = 0;  // bytes of an answer not yet complete
        while (!ende_) {
            stapel.clear();
            for (; offen < tiefe_; ++offen) {
                ++kennung;
                const unsigned char anf[12] = {uint8_t(kennung >> 8), uint8_t(kennung), 0, 0, 0, 6, 1, fkt_, 0, 0,
                                               uint8_t(fkt_ == 2 ? 0 : 0), uint8_t(fkt_ == 2 ? 16 : kennung)};
                stapel.insert(stapel.end(), anf, anf + sizeof anf);
            }
            if (!stapel.empty() && send(fd, stapel.data(), stapel.size(), 0) != static_cast<ssize_t>(stapel.size()))
                break;
            const ssize_t n = recv(fd, ant.data(), ant.size(), 0);
            if (n <= 0)
                break;
            rest += size_t(n);
            const int fertig = static_cast<int>(rest / size_t(antLaenge_));
            rest %= size_t(antLaenge_);
            offen -= fertig;
            zahl_ += fertig;
        }
    }

    const unsigned char fkt_;
    const int antLaenge_;
    const int tiefe_;
    std::atomic<bool> ende_ = false;
    std::atomic<int> fd_ = -1;
    std::atomic<long> zahl_ = 0;
    std::thread thr_;
};

// CPU time of a process so far, all its threads, from the scheduler's own
// account (nanoseconds, not clock ticks).
double ProCpu(pid_t pid)
{
    double s = 0;
    const std::string d = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* v = opendir(d.c_str())) {
        while (dirent* e = readdir(v)) {
            if (e->d_name[0] == '.')
                continue;
            if (FILE* f = std::fopen((d + "/" + e->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long ns = 0;
                if (std::fscanf(f, "%llu", &ns) == 1)
                    s += static_cast<double>(ns) / 1e9;
                std::fclose(f);
            }
        }
        closedir(v);
    }
    return s;
}

// Voluntary context switches (weck) and CPU seconds (cpu) of each thread
// of a process, by name.
struct ThrZah {
    std::map<std::string, long> weck;
    std::map<std::string, double> cpu;
};
ThrZah ProWeck(pid_t pid)
{
    ThrZah z;
    const std::string d = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* v = opendir(d.c_str())) {
        while (dirent* e = readdir(v)) {
            if (e->d_name[0] == '.')
                continue;
            std::string name;
            if (FILE* f = std::fopen((d + "/" + e->d_name + "/comm").c_str(), "r")) {
                char b[64] = {};
                if (std::fgets(b, sizeof b, f))
                    name = b;
                std::fclose(f);
            }
            while (!name.empty() && name.back() == '\n')
                name.pop_back();
            const long n = ProStaWer((d + "/" + e->d_name + "/status").c_str(), "voluntary_ctxt_switches");
            if (n > 0)
                z.weck[name] += n;
            if (FILE* f = std::fopen((d + "/" + e->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long ns = 0;
                if (std::fscanf(f, "%llu", &ns) == 1)
                    z.cpu[name] += static_cast<double>(ns) / 1e9;
                std::fclose(f);
            }
        }
        closedir(v);
    }
    return z;
}

// The real program headless, both sides automatic at ms from a settings
// file, nothing else: its CPU from the scheduler, then the peers.
void Kopflos(benchmark::State& st, Lauf l)
{
    for (auto _ : st) {
        char vor[] = "/tmp/yrn-bench-takt-XXXXXX";
        const std::string ord = mkdtemp(vor) ? vor : "/tmp";
        const std::string datei = ord + "/BETRIEB.INI";
        {
            std::FILE* f = std::fopen(datei.c_str(), "wb");
            const auto zeile = [f](std::string t) {
                if (!t.empty())
                    t.resize(48, ' ');
                t += "\r\n";
                std::fwrite(t.data(), 1, t.size(), f);
            };
            const std::string ms = std::to_string(l.ms);
            for (const std::string& z :
                 {std::string("[Adresse der parallelen Schnittstelle]"), std::string("0378"), std::string(),
                  std::string("[Automatikbetrieb f\xFCr den Eingangskanal]"), std::string("1"), std::string(),
                  std::string("[Automatikbetrieb f\xFCr den Ausgangskanal]"), std::string("1"), std::string(),
                  std::string("[Zeitintervall Eingangskanal Automatik]"), ms, std::string(),
                  std::string("[Zeitintervall Ausgangskanal Automatik]"), ms, std::string(), std::string()})
                zeile(z);
            std::fclose(f);
        }
        // A runtime and home of its own: no bus, no settings of the caller's.
        setenv("XDG_RUNTIME_DIR", ord.c_str(), 1);
        const pid_t pid = Starten({YRN_PROGRAMM, "--headless", "--simulate", "--modbus=127.0.0.1:0", "--settings=" + datei});
        if (pid < 0) {
            st.SkipWithError("yrn-win startet nicht");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // started, both sides running
        const double c0 = ProCpu(pid);
        const auto w0 = ProWeck(pid);
        const long long t0 = MonNs();
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(DauerSek * 1000)));
        const double c1 = ProCpu(pid);
        const auto w1 = ProWeck(pid);
        const double sek = static_cast<double>(MonNs() - t0) / 1e9;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::remove(datei.c_str());
        rmdir(ord.c_str());
        st.SetIterationTime(sek);
        st.counters["cpu_prozent"] = 100.0 * (c1 - c0) / sek;
        for (const auto& [name, n] : w1.weck)
            st.counters["weck_" + name + "_pro_s"] =
                static_cast<double>(n - (w0.weck.count(name) ? w0.weck.at(name) : 0)) / sek;
        for (const auto& [name, c] : w1.cpu)
            st.counters["cpu_" + name + "_prozent"] = 100.0 * (c - (w0.cpu.count(name) ? w0.cpu.at(name) : 0)) / sek;
        std::vector<std::string> opt{"--ms=" + std::to_string(l.ms), "--art=eins"};
        GegRun(st, "gegen1", opt, false);
        if (l.zweiphasig) {
            opt.back() = "--art=zwei";
            GegRun(st, "gegen2", opt, false);
        }
    }
    if (st.counters.count("gegen1_cpu_prozent") && st.counters["gegen1_cpu_prozent"] > 0)
        st.counters["cpu_zu_gegen1"] = st.counters["cpu_prozent"] / st.counters["gegen1_cpu_prozent"];
}

// Paint events of one widget.
class MalZahl final : public QObject {
public:
    explicit MalZahl(QWidget* w) { w->installEventFilter(this); }
    long zahl = 0;

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint)
            ++zahl;
        return false;
    }
};

void Programm(benchmark::State& st, Lauf l)
{
    for (auto _ : st) {
        pid_t hog = -1;
        if (l.last)
            hog = Starten({"stress-ng", "--cpu", "2", "--quiet"});
        {
            SimPro p(false, std::chrono::nanoseconds(l.zugNs));
            KanMod& mod = p.pro->modell();
            frmKanalSteu* k = p.kan;
            if (l.echtzeit) {
                // Asked for as the program does; granted from outside, where
                // the program has rtkit.
                const EchErg e = mod.echtzeit(false, [](pid_t tid, int prio) {
                    const int r = Gewaehren(tid, prio);
                    return r == 0 ? QString() : QStringLiteral("Helfer: %1").arg(QString::fromLocal8Bit(strerror(r)));
                });
                st.counters["echtzeit_prio"] = e.art == EchArt::Normal || e.art == EchArt::Aus ? 0 : e.prio;
                if (e.art == EchArt::Normal)
                    st.SetLabel("ohne Echtzeitpriorität: " + EchTex(e).toStdString());
            }
            std::vector<long long> ein, aus;
            ein.reserve(static_cast<size_t>(DauerSek * 1100 + 100));
            aus.reserve(ein.capacity());
            // The model's own time stamps of each cycle, every one reported.
            QObject::connect(&mod, &KanMod::zykGelaufen, k,
                             [&ein, &aus](Seite s, uint8_t, uint8_t, uint8_t, uint8_t, qint64 zeitUs) {
                                 (s == Seite::Ein ? ein : aus).push_back(zeitUs * 1000);
                             });
            QTimer wechsel;
            wechsel.setTimerType(Qt::PreciseTimer);
            long wechsel_n = 0;
            QObject::connect(&wechsel, &QTimer::timeout, [&] {
                const uint8_t w = (++wechsel_n & 1) ? 0xFF : 0x00;
                mod.ausFernSet(Kanal::A0, w);
                mod.ausFernSet(Kanal::A1, w);
            });
            std::unique_ptr<ModSer> ser;
            std::unique_ptr<ModSch> sch;
            std::unique_ptr<ModFlu> flu;
            std::vector<std::unique_ptr<ModFlu>> leser;
            if (l.modbus != 0) {
                ser = std::make_unique<ModSer>(mod);
                QString f;
                if (!ser->starten(QHostAddress(QHostAddress::LocalHost), 0, &f)) {
                    st.SkipWithError(f.toStdString().c_str());
                    break;
                }
            }

            k->scrTimEin()->setValue(l.ms);
            k->scrTimAus()->setValue(l.ms);
            k->cheEinAut()->click();
            k->cheAusAut()->click();
            k->comEinHan()->click();
            k->comAusHan()->click();
            Warten(100);
            if (l.wechseln)
                wechsel.start(1);
            // The module's A0 as it changes, stamped on the thread that drives the port.
            std::vector<std::pair<long long, uint8_t>> kanten;
            kanten.reserve(static_cast<size_t>(DauerSek * 2000 + 1000));
            std::atomic<bool> kantenAn = false;
            if (l.modbus > 0)
                QObject::connect(
                    p.sim, &SimMod::ausgangGeaendert, p.sim,
                    [&kanten, &kantenAn](int kanal, uint8_t w) {
                        if (kantenAn && kanal == 0 && (w == 0x00 || w == 0xFF) && kanten.size() < kanten.capacity())
                            kanten.emplace_back(MonNs(), w);
                    },
                    Qt::DirectConnection);
            if (ser && l.modbus > 0) {
                kantenAn = true;
                sch = std::make_unique<ModSch>(ser->port(), l.modbus);
            }
            if (ser && l.modbus < 0)
                flu = std::make_unique<ModFlu>(ser->port());
            if (ser && l.modbus == -2)
                for (int i = 0; i < ModSer::VerMax - 1; ++i)
                    leser.push_back(std::make_unique<ModFlu>(ser->port(), true, 1));
            MalZahl feld(k->anzFel());  // the 32 indicators
            const pid_t tid = mod.zyklusTid();
            const long feld0 = feld.zahl;
            const double cpu0 = CpuSek();
            const double zyk0 = ThrCpu(mod.zyklusHandle());
            const long weck0 = TidWeck(tid);
            const long wechsel0 = wechsel_n;
            const long long t0 = MonNs();
            Warten(static_cast<int>(DauerSek * 1000));
            const long long t1 = MonNs();
            const double cpu1 = CpuSek();
            const double zyk1 = ThrCpu(mod.zyklusHandle());
            const long weck1 = TidWeck(tid);
            const long feld1 = feld.zahl;
            const double sek = static_cast<double>(t1 - t0) / 1e9;
            const long schreib = sch ? sch->geschrieben() : flu ? flu->geschrieben() : 0;
            kantenAn = false;
            std::vector<std::pair<long long, uint8_t>> gesendet;
            if (sch)
                gesendet = sch->beenden();
            long gelesen = 0;
            for (const auto& c : leser)
                gelesen += c->geschrieben();
            sch.reset();
            flu.reset();
            leser.clear();
            wechsel.stop();
            const long wechsel1 = wechsel_n;
            k->comEinHan()->click();
            k->comAusHan()->click();
            st.SetIterationTime(sek);
            Warten(50);  // the last frame's cycles reported
            SeiZah(st, "ein", ein, t0, t1);
            SeiZah(st, "aus", aus, t0, t1);
            st.counters["cpu_prozent"] = 100.0 * (cpu1 - cpu0) / sek;
            // The cycle thread's part of it.
            st.counters["zyklus_cpu_prozent"] = 100.0 * (zyk1 - zyk0) / sek;
            st.counters["weck_pro_s"] = static_cast<double>(weck1 - weck0) / sek;
            st.counters["anzeigen_malen_pro_s"] = static_cast<double>(feld1 - feld0) / sek;
            if (l.wechseln)
                st.counters["wechsel_pro_s"] = static_cast<double>(wechsel1 - wechsel0) / sek;
            if (l.modbus != 0)
                st.counters["schreib_pro_s"] = static_cast<double>(schreib) / sek;
            if (l.modbus > 0)
                KanLat(st, gesendet, kanten);
            if (l.modbus == -2)
                st.counters["lese_pro_s"] = static_cast<double>(gelesen) / sek;
        }
        // The peer under the same conditions; a Modbus flood has none.
        if (l.modbus == 0) {
            std::vector<std::string> opt{"--zugriff-ns=" + std::to_string(l.zugNs), "--ms=" + std::to_string(l.ms)};
            if (l.wechseln)
                opt.push_back("--wechseln");
            opt.push_back("--art=eins");
            GegRun(st, "gegen1", opt, l.echtzeit);
            if (l.zweiphasig) {
                opt.back() = "--art=zwei";
                GegRun(st, "gegen2", opt, l.echtzeit);
            }
        }
        if (hog > 0) {
            kill(hog, SIGTERM);
            waitpid(hog, nullptr, 0);
        }
    }
    if (st.counters.count("cpu_prozent") && st.counters.count("gegen1_cpu_prozent")
        && st.counters["gegen1_cpu_prozent"] > 0)
        st.counters["cpu_zu_gegen1"] = st.counters["cpu_prozent"] / st.counters["gegen1_cpu_prozent"];
    if (st.error_occurred())
        return;
    if (!l.echtzeit)
        st.SetLabel(QGuiApplication::platformName().toStdString());
}

}  // namespace

#define YRN_LAUF(name, ...) \
    BENCHMARK_CAPTURE(Programm, x, Lauf{__VA_ARGS__})->Name(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
#define YRN_KOPFLOS(name, ...) \
    BENCHMARK_CAPTURE(Kopflos, x, Lauf{__VA_ARGS__})->Name(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
// wechseln, last, echtzeit, modbus, zugNs, zweiphasig, ms
// Quiet, headless (the real program) and with the window, at each interval;
// gegen1 is the one-phase peer, gegen2 the two-timerfd variant.
YRN_KOPFLOS("Takt/kopflos_ruhig_1ms", false, false, false, 0, 0, true, 1);
YRN_KOPFLOS("Takt/kopflos_ruhig_2ms", false, false, false, 0, 0, false, 2);
YRN_KOPFLOS("Takt/kopflos_ruhig_5ms", false, false, false, 0, 0, false, 5);
YRN_KOPFLOS("Takt/kopflos_ruhig_10ms", false, false, false, 0, 0, false, 10);
YRN_KOPFLOS("Takt/kopflos_ruhig_100ms", false, false, false, 0, 0, false, 100);
YRN_LAUF("Takt/ruhig_2ms", false, false, false, 0, 0, false, 2);
YRN_LAUF("Takt/ruhig_5ms", false, false, false, 0, 0, false, 5);
YRN_LAUF("Takt/ruhig_10ms", false, false, false, 0, 0, false, 10);
YRN_LAUF("Takt/ruhig_100ms", false, false, false, 0, 0, false, 100);
// One pipelining Modbus writer, as fast as the server answers.
YRN_LAUF("Takt1ms/Modbus_Flut", false, false, false, -1, 0, false);
YRN_LAUF("Takt1ms/Modbus_Flut_Last", false, true, false, -1, 0, false);
// The writer and 63 connections reading the 16 discrete inputs back to back.
YRN_LAUF("Takt1ms/Modbus_64_Verbindungen", false, false, false, -2, 0, false);
YRN_LAUF("Takt1ms/ruhig", false, false, false, 0, 0, true);
YRN_LAUF("Takt1ms/ruhig_1us", false, false, false, 0, 1000, true);
YRN_LAUF("Takt1ms/Ausgaenge_wechseln", true, false, false, 0, 0, false);
YRN_LAUF("Takt1ms/Last_normal", false, true, false, 0, 0, false);
YRN_LAUF("Takt1ms/Last_echtzeit", false, true, true, 0, 0, false);
YRN_LAUF("Takt1ms/Modbus_780", false, false, false, 780, 0, false);
YRN_LAUF("Takt1ms/Modbus_1000", false, false, false, 1000, 0, false);
// The same two with real-time priority granted to the cycle thread.
YRN_LAUF("Takt1ms/Ausgaenge_wechseln_echtzeit", true, false, true, 0, 0, false);
YRN_LAUF("Takt1ms/Modbus_780_echtzeit", false, false, true, 780, 0, false);

int main(int argc, char** argv)
{
    DauerSek = std::stod(ArgNeh(argc, argv, "dauer", "10"));
    Gegen = ArgNeh(argc, argv, "gegen", YRN_GEGEN);
    // Before any thread: every thread, the hogs and the peer inherit it.
    const std::string kerne = ArgNeh(argc, argv, "kerne", "");
    if (!kerne.empty()) {
        cpu_set_t m;
        CPU_ZERO(&m);
        std::istringstream in(kerne);
        std::string k;
        while (std::getline(in, k, ','))
            CPU_SET(std::stoi(k), &m);
        sched_setaffinity(0, sizeof m, &m);
    }
    GebStarten();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
