// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the bus transfers per port access, against a port that does
// nothing, against the simulated module and against the simulated module
// with 1 us per access as on ISA/LPC hardware (the rate a real module allows).
#include "bus/ModBus.h"
#include "bus/SimMod.h"

#include <benchmark/benchmark.h>

namespace {

class LeerPort final : public PortIo {
public:
    void vbOut(int16_t port, int16_t wert) override { benchmark::DoNotOptimize(port + wert); }
    int16_t vbInp(int16_t port) override { return static_cast<int16_t>(port & 15); }
};

class SimModIsa final : public SimMod {
public:
    SimModIsa() : SimMod(std::chrono::microseconds(1)) {}
};

template <class Port>
void EinKanLes(benchmark::State& st)
{
    Port port;
    ModBus bus(port);
    for (auto _ : st) {
        bus.EinKanLes();
        benchmark::DoNotOptimize(bus.HalE1O);
    }
    // 24 writes and 4 reads per transfer
    st.counters["lesungen_pro_s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["ns_pro_zugriff"] =
        benchmark::Counter(static_cast<double>(st.iterations()) * 28, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Port>
void AusKanSch(benchmark::State& st)
{
    Port port;
    ModBus bus(port);
    int16_t n = 0;
    for (auto _ : st) {
        // all four nibbles change: 24 writes
        n = static_cast<int16_t>((n + 1) & 15);
        bus.HalA0U = bus.HalA0O = bus.HalA1U = bus.HalA1O = n;
        bus.AusKanSch();
    }
    st.counters["ns_pro_zugriff"] =
        benchmark::Counter(static_cast<double>(st.iterations()) * 24, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void AusKanSchUnveraendert(benchmark::State& st)
{
    LeerPort port;
    ModBus bus(port);
    for (auto _ : st) {
        bus.AusKanSch();  // nothing changed: no port access at all
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(EinKanLes<LeerPort>)->Name("EinKanLes/LeerPort");
BENCHMARK(EinKanLes<SimMod>)->Name("EinKanLes/SimMod");
BENCHMARK(EinKanLes<SimModIsa>)->Name("EinKanLes/SimMod_1us");
BENCHMARK(AusKanSch<LeerPort>)->Name("AusKanSch/LeerPort");
BENCHMARK(AusKanSch<SimMod>)->Name("AusKanSch/SimMod");
BENCHMARK(AusKanSch<SimModIsa>)->Name("AusKanSch/SimMod_1us");
BENCHMARK(AusKanSchUnveraendert);

BENCHMARK_MAIN();
