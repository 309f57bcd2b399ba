// SPDX-License-Identifier: GPL-3.0-or-later
// Soak run: the real program object with the simulated module in loopback
// (A0 -> E0, A1 -> E1), both sides in automatic operation at 1 ms, and
// random clicks on the output bits. After every output cycle the module's
// latches must equal the output indicators, after every input cycle the
// input indicators must equal the latches. Reports the cycles run, the
// mismatches and the growth of resident memory; exits with 1 when there was
// a mismatch or memory grew by 1 MiB or more.
//
//   bench_dauerlauf [--dauer=SEKUNDEN] [--saat=N]     (default 600 s)
// --saat is the start value of the random clicks, so a run can be repeated.
#include "BenPro.h"
#include "shared/Farben.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

int Byte(const frmKanalSteu& k, Kanal kanal)
{
    int w = 0;
    for (int16_t i = 0; i < 8; ++i)
        if (k.AnzFar(kanal, i) != FarWei)
            w |= 1 << i;
    return w;
}

}  // namespace

int main(int argc, char** argv)
{
    const double dauer = std::stod(ArgNeh(argc, argv, "dauer", "600"));
    const auto saat = static_cast<quint32>(std::stoul(ArgNeh(argc, argv, "saat", "1")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    SimPro p(true);
    SimMod* sim = p.sim;
    frmKanalSteu* k = p.kan;

    long zykEin = 0, zykAus = 0, klicks = 0, falAus = 0, falEin = 0;
    auto melden = [](const char* was, long nr, int soll, int ist) {
        std::fprintf(stderr, "Abweichung nach %s-Zyklus %ld: erwartet %02X, gefunden %02X\n", was, nr, soll, ist);
    };
    // Reported after each cycle.
    const auto ausZyk = [&] {
        ++zykAus;
        for (int c = 0; c < 2; ++c) {
            const int soll = Byte(*k, c == 0 ? Kanal::A0 : Kanal::A1);
            const int ist = sim->ausgang(c);
            if (soll != ist && ++falAus <= 10)
                melden("Ausgabe", zykAus, soll, ist);
        }
    };
    const auto einZyk = [&] {
        ++zykEin;
        for (int c = 0; c < 2; ++c) {
            const int soll = sim->ausgang(c);
            const int ist = Byte(*k, c == 0 ? Kanal::E0 : Kanal::E1);
            if (soll != ist && ++falEin <= 10)
                melden("Eingabe", zykEin, soll, ist);
        }
    };
    QObject::connect(&k->modell(), &KanMod::zykGelaufen, k, [&](Seite s) { s == Seite::Ein ? einZyk() : ausZyk(); });

    // Clicks at random moments, 1 to 20 ms apart, on random output bits.
    QRandomGenerator zufall(saat);
    QTimer klick;
    klick.setSingleShot(true);
    klick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&klick, &QTimer::timeout, [&] {
        const auto bit = static_cast<int16_t>(zufall.bounded(8));
        if (zufall.bounded(2) == 0)
            k->lblKanA0_Click(bit);
        else
            k->lblKanA1_Click(bit);
        ++klicks;
        klick.start(static_cast<int>(zufall.bounded(1, 21)));
    });

    k->cheEinAut()->click();
    k->cheAusAut()->click();
    k->comEinHan()->click();
    k->comAusHan()->click();
    klick.start(5);

    // Memory is compared from the end of a warm-up on: caches, glyphs and
    // the like are filled by then.
    const double warm = std::min(10.0, std::max(1.0, dauer / 20.0));
    const long long t0 = MonNs();
    Warten(static_cast<int>(warm * 1000));
    const long rssAnf = RssKib();
    const double cpu0 = CpuSek();
    const long long t1 = MonNs();
    const long zykEin1 = zykEin, zykAus1 = zykAus;
    double rest = dauer - warm;
    while (rest > 0) {
        const double schritt = std::min(rest, 60.0);
        Warten(static_cast<int>(schritt * 1000));
        rest -= schritt;
        std::fprintf(stderr, "%.0f s: %ld Eingabe-, %ld Ausgabezyklen, %ld Abweichungen, RSS %ld KiB\n",
                     static_cast<double>(MonNs() - t0) / 1e9, zykEin, zykAus, falEin + falAus, RssKib());
    }
    const long long t2 = MonNs();
    const double cpu1 = CpuSek();
    const long rssEnd = RssKib();
    klick.stop();
    k->comEinHan()->click();
    k->comAusHan()->click();

    const double mess = static_cast<double>(t2 - t1) / 1e9;
    std::printf("Dauerlauf %.0f s (Plattform %s, Saat %u)\n", static_cast<double>(t2 - t0) / 1e9,
                qPrintable(QGuiApplication::platformName()), saat);
    std::printf("  Eingabezyklen     %ld (%.1f/s)\n", zykEin, static_cast<double>(zykEin - zykEin1) / mess);
    std::printf("  Ausgabezyklen     %ld (%.1f/s)\n", zykAus, static_cast<double>(zykAus - zykAus1) / mess);
    std::printf("  Klicks            %ld\n", klicks);
    std::printf("  Abweichungen      %ld (Ausgabe %ld, Eingabe %ld)\n", falAus + falEin, falAus, falEin);
    std::printf("  RSS nach %.0f s    %ld KiB, am Ende %ld KiB, Zuwachs %ld KiB, Spitze %ld KiB\n", warm, rssAnf,
                rssEnd, rssEnd - rssAnf, SpiRssKib());
    std::printf("  CPU-Anteil        %.1f %% eines Kerns\n", 100.0 * (cpu1 - cpu0) / mess);
    const bool gut = falAus + falEin == 0 && rssEnd - rssAnf < 1024 && zykEin > 0 && zykAus > 0;
    std::printf("  Ergebnis          %s\n", gut ? "bestanden" : "NICHT bestanden");
    return gut ? 0 : 1;
}
