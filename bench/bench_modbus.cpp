// SPDX-License-Identifier: GPL-3.0-or-later
// Modbus TCP through the real program, headless with the simulated module:
// the round trip of a read of 16 discrete inputs while the input side runs
// at 1 ms, and the cycle rate of both sides at 1 ms while clients poll at
// 100 Hz each (the program's own count, input registers 2 and 3); and both
// while 8 clients send random bytes. The program binds a free port and
// reports it, so a run never collides with another.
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
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

uint16_t Port = 0;  // as the running program reported it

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
    // Bytes as they are, without waiting for an answer; what send says.
    ssize_t roh(const uint8_t* p, size_t n) { return send(fd_, p, n, MSG_NOSIGNAL); }
    // Reads one answer frame of any kind; false on a fault.
    bool antwort()
    {
        uint8_t kopf[7];
        if (!voll(kopf, sizeof kopf))
            return false;
        std::vector<uint8_t> rest(size_t(((kopf[4] << 8) | kopf[5]) - 1));
        return voll(rest.data(), rest.size());
    }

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
        const std::string ein = "--settings=" + datei_;
        const char* argv[] = {YRN_PROGRAMM, "--headless", "--simulate=loopback", "--modbus=127.0.0.1:0", ein.c_str(),
                              nullptr};
        int rohr[2];
        if (pipe(rohr) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, rohr[1], 2);
        posix_spawn_file_actions_addclose(&fa, rohr[0]);
        posix_spawn(&pid_, YRN_PROGRAMM, &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(rohr[1]);
        // "Modbus-Server auf 127.0.0.1:PORT (...": the port it bound. The
        // pipe is closed afterwards; the program ignores SIGPIPE.
        std::string text;
        char b[256];
        const std::string such = "Modbus-Server auf 127.0.0.1:";
        for (ssize_t n; text.find(such) == std::string::npos && (n = read(rohr[0], b, sizeof b)) > 0;)
            text.append(b, size_t(n));
        close(rohr[0]);
        if (const size_t pos = text.find(such); pos != std::string::npos)
            Port = uint16_t(std::stoi(text.substr(pos + such.size())));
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

// Round trip of a good client and the cycle rates at 1 ms on both sides
// while 8 clients send random frames as fast as they are answered: a valid
// MBAP header with a random length, unit id, function code (mostly ones the
// server knows) and data.
void UnterZufall(benchmark::State& st)
{
    Programm p(1, 1);
    std::atomic<bool> laeuft{true};
    std::atomic<long long> zufall{0};
    std::vector<std::thread> t;
    for (int i = 0; i < 8; ++i)
        t.emplace_back([&, i] {
            uint64_t x = 0x9E3779B97F4A7C15ull * uint64_t(i + 1);
            const auto naechst = [&x] {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                return x;
            };
            static constexpr uint8_t Fkt[] = {1, 2, 3, 4, 5, 6, 15, 16, 7, 0x2B, 0x41, 0x81};
            Kunde k;
            while (laeuft) {
                const size_t pdu = 1 + naechst() % 12;  // function code and up to 11 data bytes
                std::vector<uint8_t> b = {0, uint8_t(i), 0, 0, 0, uint8_t(pdu + 1), uint8_t(naechst())};
                b.push_back(Fkt[naechst() % sizeof Fkt]);
                for (size_t j = 1; j < pdu; ++j)
                    b.push_back(uint8_t(naechst() % 4 == 0 ? naechst() : naechst() % 3));
                if (k.roh(b.data(), b.size()) != ssize_t(b.size()) || !k.antwort())
                    break;
                ++zufall;
            }
        });
    Kunde k, mess;
    std::vector<double> us, ein, aus;
    long fehler = 0;
    const long long t0 = MonNs();
    for (auto _ : st) {
        const long long a = MonNs();
        fehler += k.lesen(0x02, 0, 16).size() != 2;
        us.push_back(double(MonNs() - a) / 1000.0);
        if (us.size() % 2000 == 0) {
            const std::vector<uint8_t> d = mess.lesen(0x04, 2, 2);
            if (d.size() == 4) {
                ein.push_back((d[0] << 8) | d[1]);
                aus.push_back((d[2] << 8) | d[3]);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double sek = double(MonNs() - t0) / 1e9;
    laeuft = false;
    for (auto& x : t)
        x.join();
    st.counters["median_us"] = Quantil(us, 0.5);
    st.counters["p99_us"] = Quantil(us, 0.99);
    st.counters["fehler"] = double(fehler);
    st.counters["ein_zyk_s_min"] = ein.empty() ? 0 : *std::min_element(ein.begin(), ein.end());
    st.counters["aus_zyk_s_min"] = aus.empty() ? 0 : *std::min_element(aus.begin(), aus.end());
    st.counters["ein_zyk_s_median"] = ein.empty() ? 0 : Quantil(ein, 0.5);
    st.counters["aus_zyk_s_median"] = aus.empty() ? 0 : Quantil(aus, 0.5);
    st.counters["zufall_s"] = double(zufall) / sek;
}

}  // namespace

BENCHMARK(UnterZufall)->Name("Modbus/RundLauf_16_DI_8_Zufallskunden_1ms")->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RundLauf)->Name("Modbus/RundLauf_16_DI_Eingabe_1ms")->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Rate)->Name("Modbus/Rate_1ms_Kunden")->Arg(0)->Arg(16)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
