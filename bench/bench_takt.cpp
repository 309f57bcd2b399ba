// The rate reached in automatic operation: both sides at 1 ms for a while
// (10 s unless --dauer=SECONDS), in the real program object with the
// simulated module. Reports the cycles per second of each side, the spread
// of the intervals, the processor share of the process and its peak
// resident memory. The platform is what QT_QPA_PLATFORM says (offscreen,
// or xcb under Xvfb).
#include "BenPro.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

double DauerSek = 10.0;

struct SeiErg {
    std::vector<long long> zeiten;
    double proSek = 0, median = 0, p99 = 0, max = 0;
};

void Auswerten(SeiErg& s, double sek)
{
    s.proSek = static_cast<double>(s.zeiten.size()) / sek;
    const std::vector<double> abs = AbsUs(s.zeiten);
    s.median = Quantil(abs, 0.5);
    s.p99 = Quantil(abs, 0.99);
    s.max = abs.empty() ? 0.0 : *std::max_element(abs.begin(), abs.end());
}

// bewegt: an input bit of the simulated module toggles every 50 ms, so the
// input side also repaints now and then.
void Automatik(benchmark::State& st, bool bewegt)
{
    for (auto _ : st) {
        SimPro p(false);
        SimMod* sim = p.sim;
        frmKanalSteu* k = p.kan;

        SeiErg ein, aus;
        const auto platz = static_cast<size_t>(DauerSek * 1100 + 100);
        ein.zeiten.reserve(platz);
        aus.zeiten.reserve(platz);
        // Reported after each cycle, manual or timed.
        QObject::connect(&k->modell(), &KanMod::zykGelaufen, k, [&ein, &aus](Seite s) {
            (s == Seite::Ein ? ein : aus).zeiten.push_back(MonNs());
        });
        QTimer wechsel;
        int n = 0;
        QObject::connect(&wechsel, &QTimer::timeout, [&] { sim->setEingang(0, static_cast<uint8_t>(++n & 1)); });
        if (bewegt)
            wechsel.start(50);

        k->cheEinAut()->click();
        k->cheAusAut()->click();
        const double cpu0 = CpuSek();
        const long long t0 = MonNs();
        k->comEinHan()->click();
        k->comAusHan()->click();
        Warten(static_cast<int>(DauerSek * 1000));
        const long long t1 = MonNs();
        const double cpu1 = CpuSek();
        k->comEinHan()->click();
        k->comAusHan()->click();
        wechsel.stop();

        const double sek = static_cast<double>(t1 - t0) / 1e9;
        Auswerten(ein, sek);
        Auswerten(aus, sek);
        st.SetIterationTime(sek);
        st.counters["ein_pro_s"] = ein.proSek;
        st.counters["aus_pro_s"] = aus.proSek;
        st.counters["ein_median_us"] = ein.median;
        st.counters["ein_p99_us"] = ein.p99;
        st.counters["ein_max_us"] = ein.max;
        st.counters["aus_median_us"] = aus.median;
        st.counters["aus_p99_us"] = aus.p99;
        st.counters["aus_max_us"] = aus.max;
        st.counters["cpu_prozent"] = 100.0 * (cpu1 - cpu0) / sek;
        st.counters["spitze_rss_mib"] = static_cast<double>(SpiRssKib()) / 1024.0;
    }
    st.SetLabel(QGuiApplication::platformName().toStdString());
}

}  // namespace

BENCHMARK_CAPTURE(Automatik, ruhig, false)->Name("Automatik1ms/ruhig")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Automatik, bewegt, true)->Name("Automatik1ms/Eingang_wechselt")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    DauerSek = std::stod(ArgNeh(argc, argv, "dauer", "10"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
