// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence programs on the simulated module with the program's own clock
// (timerfd): how far each step change lies from its planned time (p50,
// p99, max) for steps of 1, 10 and 100 ms, with the operating sides at
// rest and with both running automatically at 1 ms, and the processor
// time the process takes meanwhile.
#include "BenHil.h"

#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "modell/TakGeb.h"
#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "programm/AblUhr.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <utility>

namespace {

void Schritte(benchmark::State& st, int ms, bool seiten)
{
    for (auto _ : st) {
        SimMod sim;
        ModBus bus(sim);
        KanMod mod(bus);
        if (seiten) {
            for (BetSei* s : {&mod.ein(), &mod.aus()}) {
                s->autWertSet(1);
                s->intervallSet(1);
                s->knopf();
            }
        }
        AblUhrMon uhr;
        AblLau lau(mod, uhr);
        const QByteArray text = QStringLiteral("YRN-WIN Ablaufprogramm 1\n"
                                               "1 A0=00000001 A1=-------- nach %1 ms weiter\n"
                                               "2 A0=00000010 A1=-------- nach %1 ms springe 1\n")
                                    .arg(ms)
                                    .toUtf8();
        lau.programmSet(*AblProLes(text).pro);
        // About three seconds of steps, at least 40.
        const int anzahl = std::max(40, 3000 / ms);
        std::vector<double> abw;
        abw.reserve(size_t(anzahl));
        bool erster = true;
        QObject::connect(&lau, &AblLau::schrittBegonnen, [&](int nr, qint64 plan) {
            // The step's outputs are with the module (or the output side) now.
            const qint64 jetzt = TakGeb::JetztUs();
            if (nr == 0 || std::exchange(erster, false))
                return;  // the start has no plan to miss; 0 is the stop
            abw.push_back(double(jetzt - plan));
            if (int(abw.size()) >= anzahl)
                lau.pausieren();
        });
        const double cpu0 = CpuSek();
        const long long t0 = MonNs();
        lau.starten();
        while (int(abw.size()) < anzahl)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const long long t1 = MonNs();
        const double cpu1 = CpuSek();
        lau.anhalten();
        const double sek = double(t1 - t0) / 1e9;
        st.SetIterationTime(sek);
        st.counters["schritte"] = double(abw.size());
        st.counters["p50_us"] = Quantil(abw, 0.5);
        st.counters["p99_us"] = Quantil(abw, 0.99);
        st.counters["max_us"] = Quantil(abw, 1.0);
        st.counters["cpu_prozent"] = 100.0 * (cpu1 - cpu0) / sek;
    }
}

}  // namespace

#define YRN_ABL(name, ms, seiten)                                                                          \
    BENCHMARK_CAPTURE(Schritte, x, ms, seiten)->Name(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
YRN_ABL("Schritte1ms/ruhig", 1, false);
YRN_ABL("Schritte10ms/ruhig", 10, false);
YRN_ABL("Schritte100ms/ruhig", 100, false);
YRN_ABL("Schritte1ms/Seiten1ms", 1, true);
YRN_ABL("Schritte10ms/Seiten1ms", 10, true);
YRN_ABL("Schritte100ms/Seiten1ms", 100, true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
