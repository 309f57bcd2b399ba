// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence programs on the simulated module with the program's own clock
// (timerfd): how much longer each step lasts than its time (p50, p99, max;
// a step's time runs from the output cycle that carried its outputs to
// the next step's) for steps of 1, 10 and 100 ms, and for a step chain
// with two simultaneous branches whose steps wait for a time and an input
// (on the loopback module); with the operating sides at rest and with
// both running automatically at 1 ms, and with the program window open
// (offscreen), and the processor time the process takes meanwhile.
#include "BenHil.h"

#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "modell/TakGeb.h"
#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "programm/AblUhr.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include "programmfen/frmAblPro.h"
#include "shared/MelBox.h"
#include "shared/ProUmg.h"

#include <memory>

#include <utility>

namespace {

void Schritte(benchmark::State& st, int ms, bool seiten, bool fenster = false)
{
    for (auto _ : st) {
        SimMod sim;
        ModBus bus(sim);
        KanMod mod(bus);
        QtMelPra mel;
        ProUmg umg(mel);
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
        // The program window open beside it (offscreen), refreshing as it runs.
        std::unique_ptr<frmAblPro> fen;
        if (fenster) {
            fen = std::make_unique<frmAblPro>(umg, lau);
            fen->show();
        }
        // About three seconds of steps, at least 40.
        const int anzahl = std::max(40, 3000 / ms);
        std::vector<double> abw;
        abw.reserve(size_t(anzahl));
        qint64 vorher = -1;
        QObject::connect(&lau, &AblLau::schrittBegonnen, [&](int nr, qint64 us) {
            // us: the output cycle that carried the step's outputs.
            if (nr == 0)
                return;  // the stop
            if (vorher >= 0)
                abw.push_back(double(us - vorher - qint64(ms) * 1000));
            vorher = us;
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

// Two chains at once, joined and split again every round: chain A 10 ms,
// then 10 ms and its own output read back; chain B 5 ms, then 15 ms and
// its output read back.
void Kette(benchmark::State& st, bool seiten)
{
    for (auto _ : st) {
        SimMod sim;
        sim.setRueckkopplung(true);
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
        const QByteArray text = "YRN-WIN Ablaufprogramm 2\n"
                                "1 A0=-------- A1=-------- wenn immer parallel 2 5\n"
                                "2 A0=-------- A1=-------- N A0.0 nach 10 ms weiter\n"
                                "3 A0=-------- A1=-------- N A0.1 wenn T >= 10 ms UND E0.1 weiter\n"
                                "4 A0=-------- A1=-------- wenn immer springe 1 mit 7\n"
                                "5 A0=-------- A1=-------- N A0.2 nach 5 ms weiter\n"
                                "6 A0=-------- A1=-------- N A0.3 wenn T >= 15 ms UND E0.3 weiter\n"
                                "7 A0=-------- A1=-------- wenn immer springe 1 mit 4\n";
        lau.programmSet(*AblProLes(text).pro);
        const qint64 plan[8] = {0, 0, 10000, 10000, 0, 5000, 15000, 0};
        const int folge[8] = {0, 0, 3, 4, 0, 6, 7, 0};
        qint64 seit[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        const int anzahl = 600;  // about 3 s
        std::vector<double> abw;
        abw.reserve(size_t(anzahl) + 8);
        QObject::connect(&lau, &AblLau::schrittBegonnen, [&](int nr, qint64 us) {
            if (nr < 1 || nr > 7)
                return;
            seit[nr] = us;
            for (int s = 2; s <= 6; ++s)
                if (folge[s] == nr && seit[s] >= 0) {
                    abw.push_back(double(us - seit[s] - plan[s]));
                    seit[s] = -1;
                }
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
        st.counters["min_us"] = Quantil(abw, 0.0);
        st.counters["cpu_prozent"] = 100.0 * (cpu1 - cpu0) / sek;
    }
}

}  // namespace

BENCHMARK_CAPTURE(Kette, x, false)->Name("Kette_parallel/ruhig")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Kette, x, true)->Name("Kette_parallel/Seiten1ms")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

#define YRN_ABL(name, ms, seiten)                                                                          \
    BENCHMARK_CAPTURE(Schritte, x, ms, seiten)->Name(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
YRN_ABL("Schritte1ms/ruhig", 1, false);
YRN_ABL("Schritte10ms/ruhig", 10, false);
YRN_ABL("Schritte100ms/ruhig", 100, false);
YRN_ABL("Schritte1ms/Seiten1ms", 1, true);
YRN_ABL("Schritte10ms/Seiten1ms", 10, true);
YRN_ABL("Schritte100ms/Seiten1ms", 100, true);
BENCHMARK_CAPTURE(Schritte, x, 1, false, true)->Name("Schritte1ms/Programmfenster")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Schritte, x, 10, false, true)->Name("Schritte10ms/Programmfenster")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // The program window is measured on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
