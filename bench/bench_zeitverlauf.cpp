// SPDX-License-Identifier: GPL-3.0-or-later
// The Zeitverlauf in figures:
//  - the rate of both sides at 1 ms with the Zeitverlauf window open (and,
//    beside it, closed), an input changing every 10 ms, in the real program
//    object; the platform is what QT_QPA_PLATFORM says (xcb under Xvfb);
//  - the memory of a one-hour recording: both sides at 1 kHz, one input
//    changing every 10 ms, and the size, time and peak memory of its VCD,
//    CSV and sigrok export through the checked save into files;
//  - the trigger latency: from the switch of an input in the simulated
//    module (1 us per port access) to the sample that fired the trigger;
//  - the cost of a frame: the snapshot of the view (GUI thread), the
//    drawing of the picture (its own thread) and the widget's paint with
//    both cursors and the selected strip (GUI thread), offscreen, for a
//    busy view of 5 s with and without markers and hidden or moved rows;
//  - the fast capture's read rate against the port's limit (1 us per access,
//    28 accesses per read transfer: 35,714 per second), with the simulated
//    module's access delay of 1 us, and without it (the raw rate).
#include "BenPro.h"

#include "recording/SchLau.h"
#include "recording/ZeiAuf.h"
#include "recording/ZeiExp.h"
#include "recording/ZeiSr.h"
#include "shared/SicSpe.h"
#include "modell/MonUhr.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <thread>
#include "zeitverlauf/ZeiBil.h"
#include "zeitverlauf/ZeiMal.h"
#include "zeitverlauf/ZeiOrd.h"
#include "zeitverlauf/frmZeiVer.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

double DauerSek = 10.0;

struct SeiErg {
    std::vector<long long> zeiten;
    double proSek = 0, median = 0, p99 = 0;
};

void Auswerten(SeiErg& s, double sek)
{
    s.proSek = static_cast<double>(s.zeiten.size()) / sek;
    const std::vector<double> abs = AbsUs(s.zeiten);
    s.median = Quantil(abs, 0.5);
    s.p99 = Quantil(abs, 0.99);
}

void MitFenster(benchmark::State& st, bool offen)
{
    for (auto _ : st) {
        SimPro p(false);
        frmKanalSteu* k = p.kan;
        frmZeiVer* zv = nullptr;
        if (offen) {
            p.kan->menuBar()->findChild<QMenu*>(QStringLiteral("MenExt"))->actions().first()->trigger();
            zv = qobject_cast<frmZeiVer*>(p.pro->umg().reg.offen(QStringLiteral("frmZeiVer")));
            Warten(300);
        }
        SeiErg ein, aus;
        const auto platz = static_cast<size_t>(DauerSek * 1100 + 100);
        ein.zeiten.reserve(platz);
        aus.zeiten.reserve(platz);
        QObject::connect(&p.pro->modell(), &KanMod::zykGelaufen, k, [&ein, &aus](Seite s) {
            (s == Seite::Ein ? ein : aus).zeiten.push_back(MonNs());
        });
        QTimer wechsel;
        int n = 0;
        QObject::connect(&wechsel, &QTimer::timeout, [&] { p.sim->setEingang(0, static_cast<uint8_t>(++n & 1)); });
        wechsel.start(10);

        k->cheEinAut()->click();
        k->cheAusAut()->click();
        const int bilder0 = zv ? zv->bilder() : 0;
        const double cpu0 = CpuSek();
        const long long t0 = MonNs();
        k->comEinHan()->click();
        // Started at another moment than the input side, as a user does.
        Warten(3);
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
        st.counters["ein_p99_us"] = ein.p99;
        st.counters["aus_p99_us"] = aus.p99;
        st.counters["cpu_prozent"] = 100.0 * (cpu1 - cpu0) / sek;
        if (zv)
            st.counters["bilder_pro_s"] = (zv->bilder() - bilder0) / sek;
    }
    st.SetLabel(QGuiApplication::platformName().toStdString());
}

// VmRSS of the process in KiB.
long VmRssKib()
{
    return RssKib();
}

void EineStunde(benchmark::State& st)
{
    for (auto _ : st) {
        const long vorher = VmRssKib();
        const qint64 ab = 1'000'000'000;
        auto auf = std::make_unique<ZeiAuf>(ab, std::array<uint8_t, 4>{0, 0, 0, 0});
        // 3,600,000 cycles per side; E0 bit 0 flips every 10 ms.
        for (qint64 ms = 1; ms <= 3'600'000; ++ms) {
            const uint8_t e0 = static_cast<uint8_t>((ms / 10) & 1);
            auf->zyklus(0, {e0, 0, 0, 0}, ab + ms * 1000);
            auf->zyklus(1, {e0, 0, 0, 0}, ab + ms * 1000 + 500);
        }
        const long nachher = VmRssKib();
        st.counters["aenderungen"] = double(auf->anzahl() - 1);
        st.counters["speicher_mib"] = double(nachher - vorher) / 1024.0;
        st.counters["bytes_je_aenderung"] = double(nachher - vorher) * 1024.0 / double(auf->anzahl());

        // Each export into a file as the window does it; the peak memory
        // above what the recording holds, measured from a reset peak.
        QTemporaryDir dir;
        const auto messen = [&](const char* name, const SpeSch& schreiber) {
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5");
            clear.close();
            const long basis = VmRssKib();
            const QString pfad = dir.filePath(QString::fromLatin1(name));
            const long long t0 = MonNs();
            const SpeErg erg = SicSpe(pfad, schreiber);
            const long long t1 = MonNs();
            if (!erg)
                st.SkipWithError(erg.grund.toStdString().c_str());
            const std::string n(name);
            st.counters[n + "_ms"] = double(t1 - t0) / 1e6;
            st.counters[n + "_mib"] = double(QFileInfo(pfad).size()) / (1024.0 * 1024.0);
            st.counters[n + "_spitze_mib"] = double(SpiRssKib() - basis) / 1024.0;
            QFile::remove(pfad);
        };
        const BitNam namen{};
        const auto strom = [](SpePuf& aus) {
            return ExpAus([&aus](QByteArrayView b) {
                aus.schreiben(b);
                return aus.ok();
            });
        };
        messen("vcd", [&](SpePuf& aus) {
            return VcdSch(*auf, namen, true, QDateTime::currentDateTime(), QStringLiteral("bench"), strom(aus));
        });
        messen("csv", [&](SpePuf& aus) { return CsvSch(*auf, namen, strom(aus)); });
        st.counters["sr_rate_hz"] = double(SrZykRate(*auf));
        messen("sr", [&](SpePuf& aus) { return SrSch(*auf, namen, auf->datenAb(), auf->ende(), SrZykRate(*auf), aus); });
    }
}

// The trigger latency: a thread switches E0.0 on at a known time, the
// capture waits for its rising edge; the figure is the end of the read
// that fired (when the sample is known) minus the switch.
void Ausloeser(benchmark::State& st)
{
    SimMod sim(std::chrono::nanoseconds(1000));
    std::vector<double> latenz;
    for (auto _ : st) {
        sim.setEingang(0, 0);
        std::atomic<bool> abbruch = false;
        std::atomic<int64_t> stand = 0;
        SchPar par;
        par.dauerUs = 1000;
        par.ausl.art = SchAusl::Art::Steigend;
        par.ausl.bit = 0;
        par.ausl.wartenUs = 2'000'000;
        std::atomic<qint64> um = 0;
        std::thread schalter([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(20'000 + (latenz.size() * 37) % 1000));
            um = MonUs();
            sim.setEingang(0, 1);
        });
        const SchErg erg = SchLau(sim, par, abbruch, stand);
        schalter.join();
        latenz.push_back(double(erg.auslBisUs - um));
        st.SetIterationTime(1e-6 * double(std::max<qint64>(1, erg.auslBisUs - um)));
    }
    std::sort(latenz.begin(), latenz.end());
    st.counters["latenz_min_us"] = latenz.front();
    st.counters["latenz_median_us"] = latenz[latenz.size() / 2];
    st.counters["latenz_max_us"] = latenz.back();
}

// 5 s of both sides at 1 kHz: E0.0 flips every 10 ms, A0 counts every
// cycle (an edge in some bit of it every millisecond), E1.3 every 100 ms.
std::unique_ptr<ZeiAuf> FunSek(qint64 ab)
{
    auto auf = std::make_unique<ZeiAuf>(ab, std::array<uint8_t, 4>{0, 0, 0, 0});
    for (qint64 ms = 1; ms <= 5000; ++ms) {
        const auto e0 = uint8_t((ms / 10) & 1), e1 = uint8_t(((ms / 100) & 1) << 3), a0 = uint8_t(ms);
        auf->zyklus(0, {e0, e1, a0, 0}, ab + ms * 1000);
        auf->zyklus(1, {e0, e1, a0, 0}, ab + ms * 1000 + 500);
    }
    return auf;
}

enum class BilArt { Schlicht, Marken, Geordnet };

void Zurichten(ZeiAuf& auf, ZeiOrd& ord, BilArt art)
{
    if (art == BilArt::Schlicht)
        return;
    // A program's step every 100 ms and a trigger: 51 markers in view.
    for (int i = 0; i < 50; ++i)
        auf.marke({auf.beginn() + 50'000 + i * 100'000, MarArt::Schritt, i + 1, QStringLiteral("Schritt")});
    auf.marke({auf.beginn() + 2'500'000, MarArt::Ausloeser, 0, QString()});
    if (art != BilArt::Geordnet)
        return;
    // E1 and A1 hidden with their buses, A0 moved to the top.
    for (int b = 8; b < 16; ++b)
        ord.verbergen(b);
    for (int b = 24; b < 32; ++b)
        ord.verbergen(b);
    ord.verbergen(SpuBus + 1);
    ord.verbergen(SpuBus + 3);
    for (int b = 16; b < 24; ++b)
        for (int i = 0; i < 20; ++i)
            ord.schieben(b, -1);
}

// Drawing the picture, on the drawing thread; the snapshot is taken anew
// each time, as the GUI thread does for every frame.
void BilMal(benchmark::State& st, BilArt art)
{
    const qint64 ab = 1'000'000'000;
    auto auf = FunSek(ab);
    ZeiOrd ord;
    Zurichten(*auf, ord, art);
    BitNam namen;
    for (int i = 0; i < 32; ++i)
        namen[size_t(i)] = QStringLiteral("Signal %1").arg(i);
    QImage bild;
    for (auto _ : st) {
        const long long t0 = MonNs();
        ZeiSch s;
        s.t0 = ab;
        s.t1 = ab + 5'000'000;
        s.usProPx = 5000.0;
        s.aus(*auf);
        s.namen = namen;
        s.ord = ord;
        s.wert = auf->letzter().wert;
        s.groesse = QSize(LabBre + 1000, AchHoe + 36 * ZeiHoe + 4);
        const long long t1 = MonNs();
        ZeiMalen(bild, s);
        st.counters["schnappschuss_us"] = double(t1 - t0) / 1e3;
        benchmark::DoNotOptimize(bild.constBits());
    }
    st.counters["zeilen"] = ord.zeilen();
}

// The widget's own paint (the finished picture, both cursor lines, the
// selected strip's frame) into an image, as a full repaint.
void BilZei(benchmark::State& st, BilArt art)
{
    const qint64 ab = 1'000'000'000;
    auto auf = FunSek(ab);
    ZeiOrd ord;
    Zurichten(*auf, ord, art);
    const BitNam namen{};
    ZeiBil bil(*auf, namen, [ab] { return ab + 5'000'000; });
    bil.resize(LabBre + 1000, AchHoe + 36 * ZeiHoe + 4);
    bil.ordnungSet(ord);
    bil.bereichSet(ab, ab + 5'000'000);
    bil.cursorSet(ab + 1'000'000);
    bil.cursorBSet(ab + 3'000'000);
    bil.auswahlSet(art == BilArt::Geordnet ? 20 : 3);
    const int vorher = bil.bilder();
    for (int i = 0; i < 500 && bil.bilder() == vorher; ++i)
        Warten(2);
    QImage ziel(bil.size(), QImage::Format_RGB32);
    for (auto _ : st) {
        bil.render(&ziel);
        benchmark::DoNotOptimize(ziel.constBits());
    }
}

void Schnell(benchmark::State& st, std::chrono::nanoseconds zugDau)
{
    SimMod sim(zugDau);
    sim.setEingang(0, 0x5A);
    std::atomic<bool> abbruch = false;
    std::atomic<int64_t> stand = 0;
    for (auto _ : st) {
        SchPar par;
        par.dauerUs = 1'000'000;
        const SchErg erg = SchLau(sim, par, abbruch, stand);
        const double sek = double(erg.bisUs - erg.abUs) / 1e6;
        st.SetIterationTime(sek);
        const double rate = double(erg.lesungen) / sek;
        st.counters["lesungen_pro_s"] = rate;
        st.counters["anteil_grenze_prozent"] = 100.0 * rate / (1e6 / 28.0);
    }
}

}  // namespace

BENCHMARK_CAPTURE(MitFenster, geschlossen, false)
    ->Name("Beide1ms/Zeitverlauf_zu")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(MitFenster, offen, true)
    ->Name("Beide1ms/Zeitverlauf_offen")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(EineStunde)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Ausloeser)->Name("Schnellaufzeichnung/Ausloeser_1us")->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BilMal, schlicht, BilArt::Schlicht)->Name("Bild/Malen_schlicht")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BilMal, marken, BilArt::Marken)->Name("Bild/Malen_Marken")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BilMal, geordnet, BilArt::Geordnet)
    ->Name("Bild/Malen_Marken_verborgen_umgeordnet")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BilZei, schlicht, BilArt::Schlicht)->Name("Bild/Zeigen_Cursor_AB")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BilZei, geordnet, BilArt::Geordnet)
    ->Name("Bild/Zeigen_Cursor_AB_umgeordnet")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Schnell, mit1us, std::chrono::nanoseconds(1000))
    ->Name("Schnellaufzeichnung/SimMod_1us")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Schnell, roh, std::chrono::nanoseconds(0))
    ->Name("Schnellaufzeichnung/SimMod_roh")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    DauerSek = std::stod(ArgNeh(argc, argv, "dauer", "10"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
