// SPDX-License-Identifier: GPL-3.0-or-later
// One input cycle and one output cycle with the real channel window, shown
// on the platform QT_QPA_PLATFORM names (offscreen by default): the time of
// the cycle alone and with the repaint it causes, and the paint events per
// cycle, when nothing changed and when one bit changed.
#include "BenHil.h"

#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "shared/ProUmg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

namespace {

struct Fenster {
    SimMod sim;
    ModBus bus{sim};
    StiMel mel;
    ProUmg umg{mel};
    KanMod mod{bus};
    std::unique_ptr<frmKanalSteu> kan;

    Fenster()
    {
        kan = std::make_unique<frmKanalSteu>(umg, mod);
        kan->show();
        Zeichnen();
        QEventLoop schleife;
        QTimer::singleShot(200, &schleife, &QEventLoop::quit);
        schleife.exec();  // exposed and painted once
        Zeichnen();
    }
    // Delivers what a cycle scheduled: the repaint of changed widgets.
    static void Zeichnen()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

Fenster* fen = nullptr;

enum class Art { Ruhig, EinBit };

// The time of one cycle alone; the displays are repainted outside the
// measurement.
template <bool Ein>
void Zyklus(benchmark::State& st, Art art)
{
    Fenster& f = *fen;
    int n = 0;
    for (auto _ : st) {
        if (art == Art::EinBit) {
            st.PauseTiming();
            if (Ein)
                f.sim.setEingang(0, static_cast<uint8_t>(++n & 1));
            else
                f.kan->lblKanA0_Click(0);
            Fenster::Zeichnen();
            st.ResumeTiming();
        }
        if (Ein)
            f.mod.einZyk();
        else
            f.mod.ausZyk();
        if (art == Art::EinBit) {
            st.PauseTiming();
            Fenster::Zeichnen();
            st.ResumeTiming();
        }
    }
}

// A change from outside the cycle: a new input level, or an output bit the
// user clicked (the click repaints by itself, before the cycle).
template <bool Ein>
void Aendern(Fenster& f, int& n)
{
    if (Ein)
        f.sim.setEingang(0, static_cast<uint8_t>(++n & 1));
    else
        f.kan->lblKanA0_Click(0);
    Fenster::Zeichnen();
}

// The cycle with everything it causes: the cycle, then the event loop until
// the window has repainted. Afterwards ten more cycles outside the timing
// count the paint events the cycle caused, by widget.
template <bool Ein>
void ZyklusMalen(benchmark::State& st, Art art)
{
    Fenster& f = *fen;
    int n = 0;
    for (auto _ : st) {
        if (art == Art::EinBit) {
            st.PauseTiming();
            Aendern<Ein>(f, n);
            st.ResumeTiming();
        }
        if (Ein)
            f.mod.einZyk();
        else
            f.mod.ausZyk();
        Fenster::Zeichnen();
    }

    MalZae zae;
    zae.namen = true;
    long summe = 0;
    QHash<QString, long> alle;
    constexpr int Runden = 10;
    for (int r = 0; r < Runden; ++r) {
        if (art == Art::EinBit)
            Aendern<Ein>(f, n);
        zae.leeren();
        if (Ein)
            f.mod.einZyk();
        else
            f.mod.ausZyk();
        Fenster::Zeichnen();
        summe += zae.zahl;
        for (auto it = zae.jeName.cbegin(); it != zae.jeName.cend(); ++it)
            alle[it.key()] += it.value();
    }
    st.counters["malen_pro_zyklus"] = static_cast<double>(summe) / Runden;
    QStringList namen;
    for (auto it = alle.cbegin(); it != alle.cend(); ++it)
        namen << QStringLiteral("%1:%2").arg(it.key()).arg(static_cast<double>(it.value()) / Runden);
    namen.sort();
    st.SetLabel(namen.isEmpty() ? std::string("-") : namen.join(QLatin1Char(' ')).toStdString());
}

// All 16 output bits switched at once, as a Modbus client toggling every
// output each millisecond makes them; timed is the repaint that follows
// alone: drawing the indicators and the two output byte displays (the
// switching, a round trip to the model's thread, is not).
void AusgaengeWechseln(benchmark::State& st)
{
    Fenster& f = *fen;
    for (auto _ : st) {
        st.PauseTiming();
        for (int16_t bit = 0; bit < 8; ++bit) {
            f.kan->lblKanA0_Click(bit);
            f.kan->lblKanA1_Click(bit);
        }
        st.ResumeTiming();
        Fenster::Zeichnen();
    }
    MalZae zae;
    constexpr int Runden = 10;
    for (int r = 0; r < Runden; ++r) {
        for (int16_t bit = 0; bit < 8; ++bit) {
            f.kan->lblKanA0_Click(bit);
            f.kan->lblKanA1_Click(bit);
        }
        Fenster::Zeichnen();
    }
    st.counters["malen_pro_wechsel"] = static_cast<double>(zae.zahl) / Runden;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fenster f;
    fen = &f;
    using benchmark::RegisterBenchmark;
    using benchmark::State;
    RegisterBenchmark("EinKanAkt/unveraendert", [](State& st) { Zyklus<true>(st, Art::Ruhig); });
    RegisterBenchmark("EinKanAkt/ein_Bit_neu", [](State& st) { Zyklus<true>(st, Art::EinBit); });
    RegisterBenchmark("AusKanAkt/unveraendert", [](State& st) { Zyklus<false>(st, Art::Ruhig); });
    RegisterBenchmark("AusKanAkt/ein_Bit_geklickt", [](State& st) { Zyklus<false>(st, Art::EinBit); });
    RegisterBenchmark("EinKanAkt+Malen/unveraendert", [](State& st) { ZyklusMalen<true>(st, Art::Ruhig); });
    RegisterBenchmark("EinKanAkt+Malen/ein_Bit_neu", [](State& st) { ZyklusMalen<true>(st, Art::EinBit); });
    RegisterBenchmark("AusKanAkt+Malen/unveraendert", [](State& st) { ZyklusMalen<false>(st, Art::Ruhig); });
    RegisterBenchmark("AusKanAkt+Malen/ein_Bit_geklickt",
                      [](State& st) { ZyklusMalen<false>(st, Art::EinBit); });
    RegisterBenchmark("Malen/16_Ausgaenge_wechseln", AusgaengeWechseln);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fen = nullptr;
    return 0;
}
