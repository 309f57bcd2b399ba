// SPDX-License-Identifier: GPL-3.0-or-later
// Modbus TCP through the real program, headless with the simulated module:
// the round trip of a read of 16 discrete inputs while the input side runs
// at 1 ms, and the cycle rate of both sides at 1 ms while clients poll at
// 100 Hz each (the program's own count, input registers 2 and 3).
#include "BenHil.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

constexpr uint16_t Port = 15040;

// A blocking Modbus TCP client on one connection, unit 1.
class Kunde {
public:
    Kunde()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(Port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        const int ein = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &ein, sizeof ein);
        timeval t{2, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    }
    ~Kunde() { close(fd_); }
    bool ok() const { return ok_; }

    // One read request (fc, address, count); the register or bit bytes of
    // the answer, empty on any fault.
    std::vector<uint8_t> lesen(uint8_t fc, uint16_t adr, uint16_t anz)
    {
        const uint16_t tid = ++tid_;
        const uint8_t anf[12] = {uint8_t(tid >> 8), uint8_t(tid), 0, 0, 0, 6, 1, fc,
                                 uint8_t(adr >> 8), uint8_t(adr), uint8_t(anz >> 8), uint8_t(anz)};
        if (send(fd_, anf, sizeof anf, MSG_NOSIGNAL) != ssize_t(sizeof anf))
            return {};
        uint8_t kopf[9];
        if (!voll(kopf, sizeof kopf) || kopf[7] != fc || ((kopf[0] << 8) | kopf[1]) != tid)
            return {};
        std::vector<uint8_t> d(kopf[8]);
        if (!voll(d.data(), d.size()))
            return {};
        return d;
    }

private:
    bool voll(uint8_t* p, size_t n)
    {
        while (n > 0) {
            const ssize_t r = recv(fd_, p, n, 0);
            if (r <= 0)
                return false;
            p += r;
            n -= size_t(r);
        }
        return true;
    }
    int fd_ = -1;
    bool ok_ = false;
    uint16_t tid_ = 0;
};

// The real program, headless, its sides set by a program settings file.
class Programm {
public:
    Programm(int einAut, int ausAut)
    {
        datei_ = "/tmp/yrn-bench-modbus-" + std::to_string(getpid()) + ".ini";
        std::ofstream f(datei_, std::ios::binary);
        const auto zeile = [&f](std::string t) {
            if (!t.empty())
                t.resize(48, ' ');
            f << t << "\r\n";
        };
        // "für" in Windows-1252
        for (const std::string& z :
             {std::string("[Adresse der parallelen Schnittstelle]"), std::string("0378"), std::string(),
              std::string("[Automatikbetrieb f\xFCr den Eingangskanal]"), std::to_string(einAut), std::string(),
              std::string("[Automatikbetrieb f\xFCr den Ausgangskanal]"), std::to_string(ausAut), std::string(),
              std::string("[Zeitintervall Eingangskanal Automatik]"), std::string("1"), std::string(),
              std::string("[Zeitintervall Ausgangskanal Automatik]"), std::string("1"), std::string(),
              std::string()})
            zeile(z);
        f.close();
        const std::string modbus = "--modbus=127.0.0.1:" + std::to_string(Port);
        const std::string ein = "--settings=" + datei_;
        const char* argv[] = {YRN_PROGRAMM, "--headless", "--simulate=loopback", modbus.c_str(), ein.c_str(),
                              nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn(&pid_, YRN_PROGRAMM, &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        for (int i = 0; i < 200 && !Kunde().ok(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~Programm()
    {
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        unlink(datei_.c_str());
    }

private:
    pid_t pid_ = -1;
    std::string datei_;
};

void RundLauf(benchmark::State& st)
{
    Programm p(1, 0);  // input side at 1 ms
    Kunde k;
    std::vector<double> us;
    us.reserve(size_t(st.max_iterations));
    long fehler = 0;
    for (auto _ : st) {
        const long long t0 = MonNs();
        const std::vector<uint8_t> d = k.lesen(0x02, 0, 16);
        us.push_back(double(MonNs() - t0) / 1000.0);
        fehler += d.size() != 2;
    }
    st.counters["median_us"] = Quantil(us, 0.5);
    st.counters["p99_us"] = Quantil(us, 0.99);
    st.counters["fehler"] = double(fehler);
}

void Rate(benchmark::State& st)
{
    const int kunden = int(st.range(0));
    Programm p(1, 1);  // both sides at 1 ms
    std::atomic<bool> laeuft{true};
    std::atomic<long> anfragen{0}, fehler{0};
    std::vector<std::thread> t;
    for (int i = 0; i < kunden; ++i)
        t.emplace_back([&] {
            Kunde k;
            auto naechst = std::chrono::steady_clock::now();
            while (laeuft) {
                naechst += std::chrono::milliseconds(10);  // 100 Hz
                (k.lesen(0x02, 0, 16).size() == 2 ? anfragen : fehler)++;
                std::this_thread::sleep_until(naechst);
            }
        });
    Kunde mess;
    std::vector<double> ein, aus;
    const long long t0 = MonNs();
    for (auto _ : st) {
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the rate covers the last second
        for (int i = 0; i < 8; ++i) {
            const std::vector<uint8_t> d = mess.lesen(0x04, 2, 2);
            if (d.size() == 4) {
                ein.push_back((d[0] << 8) | d[1]);
                aus.push_back((d[2] << 8) | d[3]);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    const double sek = double(MonNs() - t0) / 1e9;
    laeuft = false;
    for (auto& x : t)
        x.join();
    st.counters["ein_zyk_s_min"] = ein.empty() ? 0 : *std::min_element(ein.begin(), ein.end());
    st.counters["aus_zyk_s_min"] = aus.empty() ? 0 : *std::min_element(aus.begin(), aus.end());
    st.counters["ein_zyk_s_median"] = ein.empty() ? 0 : Quantil(ein, 0.5);
    st.counters["aus_zyk_s_median"] = aus.empty() ? 0 : Quantil(aus, 0.5);
    st.counters["anfragen_s"] = double(anfragen) / sek;
    st.counters["fehler"] = double(fehler);
}

}  // namespace

BENCHMARK(RundLauf)->Name("Modbus/RundLauf_16_DI_Eingabe_1ms")->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Rate)->Name("Modbus/Rate_1ms_Kunden")->Arg(0)->Arg(16)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
