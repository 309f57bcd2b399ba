// SPDX-License-Identifier: GPL-3.0-or-later
// The rate reached in automatic operation: both sides at 1 ms for a while
// (10 s unless --dauer=SECONDS), in the real program object with the
// simulated module. Reports the cycles per second of each side, the spread
// of the intervals, the processor share of the process, the wake-ups of its
// event loop per second and its peak resident memory. The platform is what
// QT_QPA_PLATFORM says (offscreen, or xcb under Xvfb).
//
// Beside it, in the same run, the least a program can do for the same work:
// the peer, one timerfd per side and one cycle per expiration over the same
// bus and simulated module, in a bare poll loop without Qt or a window.
// "versetzt" starts the output side 0.43 ms after the input side, as a user's
// two clicks would; "1us" gives every simulated port access the cost it has
// on ISA/LPC hardware.
#include "BenPro.h"

#include "bus/KanAnz.h"
#include "bus/KanZyk.h"
#include "bus/ModBus.h"
#include "shared/FarInd.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <poll.h>
#include <sys/timerfd.h>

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

void Ausgeben(benchmark::State& st, SeiErg& ein, SeiErg& aus, double sek, double cpu, long weck)
{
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
    st.counters["cpu_prozent"] = 100.0 * cpu / sek;
    st.counters["weck_pro_s"] = static_cast<double>(weck) / sek;
    st.counters["spitze_rss_mib"] = static_cast<double>(SpiRssKib()) / 1024.0;
}

// Waits without the event loop, as between a user's two clicks.
void Pause(long long ns)
{
    const long long ende = MonNs() + ns;
    while (MonNs() < ende) {
    }
}

struct Lauf {
    bool bewegt = false;        // an input bit toggles every 50 ms, so the input side repaints now and then
    long long versatzNs = 0;    // the output side starts this much after the input side
    std::chrono::nanoseconds zugDau{};  // cost of a simulated port access
};

void Automatik(benchmark::State& st, Lauf l)
{
    for (auto _ : st) {
        SimPro p(false, l.zugDau);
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
        if (l.bewegt)
            wechsel.start(50);

        k->cheEinAut()->click();
        k->cheAusAut()->click();
        const double cpu0 = CpuSek();
        const long weck0 = Weckungen();
        const long long t0 = MonNs();
        k->comEinHan()->click();
        Pause(l.versatzNs);
        k->comAusHan()->click();
        Warten(static_cast<int>(DauerSek * 1000));
        const long long t1 = MonNs();
        const double cpu1 = CpuSek();
        const long weck1 = Weckungen();
        k->comEinHan()->click();
        k->comAusHan()->click();
        wechsel.stop();
        Ausgeben(st, ein, aus, static_cast<double>(t1 - t0) / 1e9, cpu1 - cpu0, weck1 - weck0);
    }
    st.SetLabel(QGuiApplication::platformName().toStdString());
}

// The cycles' view of the channels for the peer: colours in an array, no
// displays.
class FelAnz final : public KanAnz {
public:
    int16_t AnzFar(Kanal k, int16_t bit) const override { return far_[Idx(k, bit)]; }
    void AnzFarSet(Kanal k, int16_t bit, int16_t farbe) override { far_[Idx(k, bit)] = farbe; }
    void DezAnzSet(Kanal, const QString&) override {}
    void HexAnzSet(Kanal, const QString&) override {}

private:
    static size_t Idx(Kanal k, int16_t bit) { return static_cast<size_t>(k) * 8 + static_cast<size_t>(bit); }
    std::array<int16_t, 32> far_ = [] {
        std::array<int16_t, 32> a{};
        a.fill(FarWei);
        return a;
    }();
};

int TimAuf(long long erstNs)
{
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec z{};
    z.it_interval.tv_nsec = 1000000;
    z.it_value.tv_sec = static_cast<time_t>(erstNs / 1000000000LL);
    z.it_value.tv_nsec = static_cast<long>(erstNs % 1000000000LL);
    timerfd_settime(fd, TFD_TIMER_ABSTIME, &z, nullptr);
    return fd;
}

void Gegenstueck(benchmark::State& st, Lauf l)
{
    for (auto _ : st) {
        SimMod sim(l.zugDau);
        ModBus bus(sim);
        FelAnz anz;
        SeiErg ein, aus;
        const auto platz = static_cast<size_t>(DauerSek * 1100 + 100);
        ein.zeiten.reserve(platz);
        aus.zeiten.reserve(platz);

        const double cpu0 = CpuSek();
        const long weck0 = Weckungen();
        const long long t0 = MonNs();
        const long long ende = t0 + static_cast<long long>(DauerSek * 1e9);
        std::array<pollfd, 2> fds{};
        fds[0] = {TimAuf(t0 + 1000000), POLLIN, 0};
        fds[1] = {TimAuf(t0 + l.versatzNs + 1000000), POLLIN, 0};
        while (MonNs() < ende) {
            if (poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                uint64_t n = 0;
                if (read(fds[i].fd, &n, sizeof n) != sizeof n)
                    continue;
                if (i == 0) {
                    EinKanAkt(bus, anz);
                    ein.zeiten.push_back(MonNs());
                } else {
                    AusKanAkt(bus, anz);
                    aus.zeiten.push_back(MonNs());
                }
            }
        }
        const long long t1 = MonNs();
        const double cpu1 = CpuSek();
        const long weck1 = Weckungen();
        close(fds[0].fd);
        close(fds[1].fd);
        Ausgeben(st, ein, aus, static_cast<double>(t1 - t0) / 1e9, cpu1 - cpu0, weck1 - weck0);
    }
}

constexpr long long Versatz = 430000;
constexpr std::chrono::nanoseconds Isa{1000};

}  // namespace

#define YRN_LAUF(fn, name, ...) \
    BENCHMARK_CAPTURE(fn, x, Lauf{__VA_ARGS__})->Name(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
YRN_LAUF(Automatik, "Automatik1ms/ruhig", false, 0);
YRN_LAUF(Automatik, "Automatik1ms/Eingang_wechselt", true, 0);
YRN_LAUF(Automatik, "Automatik1ms/versetzt", false, Versatz);
YRN_LAUF(Gegenstueck, "Gegenstueck1ms/versetzt", false, Versatz);
YRN_LAUF(Automatik, "Automatik1ms/versetzt_1us", false, Versatz, Isa);
YRN_LAUF(Gegenstueck, "Gegenstueck1ms/versetzt_1us", false, Versatz, Isa);

int main(int argc, char** argv)
{
    DauerSek = std::stod(ArgNeh(argc, argv, "dauer", "10"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
