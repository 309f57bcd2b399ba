// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a help text of 1,000 to 100,000 lines: building the field text
// from the file's bytes, and opening the help window with such a file
// (reading, building, filling the text field). The cost should grow
// linearly with the number of lines; Google Benchmark fits the order.
//
// "Hilfe_oeffnen" opens the help window from the menu of the real program
// (channel window shown, input side in automatic operation at 1 ms) with a
// help file of 1,000, 100,000 and 1,000,000 lines (and an empty one: what
// the window itself costs), and reports the time to
// the first painted text, the longest gap between two input cycles while
// the window opens, and the memory the opening takes at its peak (VmHWM,
// reset before each opening through /proc/self/clear_refs).
#include "BenHil.h"
#include "BenPro.h"

#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "windows/HilTex.h"
#include "windows/frmSofMod.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Lines of help text in Windows-1252, CR LF, about 60 characters each.
QByteArray HilDat(int zeilen)
{
    QByteArray b;
    const QByteArray zeile = QByteArray("Zeile ") + "\xE4\xF6\xFC\xDF: Ein- und Ausgabemodul an der parallelen Schnittstelle";
    b.reserve(static_cast<qsizetype>(zeilen) * (zeile.size() + 8));
    for (int i = 0; i < zeilen; ++i)
        b += zeile + QByteArray::number(i) + "\r\n";
    return b;
}

void HilTexAusBen(benchmark::State& st)
{
    const QByteArray daten = HilDat(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        QString t = HilTexAus(daten);
        benchmark::DoNotOptimize(t);
    }
    st.SetComplexityN(st.range(0));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * daten.size());
}

void FensterBen(benchmark::State& st)
{
    QTemporaryDir ver;
    {
        QFile f(ver.filePath(QStringLiteral("YRN-HSW.txt")));
        if (!f.open(QIODevice::WriteOnly)) {
            st.SkipWithError("help file");
            return;
        }
        f.write(HilDat(static_cast<int>(st.range(0))));
    }
    StiMel mel;
    ProUmg umg{mel};
    umg.proVer = ver.path();
    for (auto _ : st) {
        // Loaded as the menu entry loads it: a new window reads the file.
        auto fen = std::make_unique<frmSofMod>(umg, nullptr);
        benchmark::DoNotOptimize(fen.get());
        st.PauseTiming();
        fen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        st.ResumeTiming();
    }
    st.SetComplexityN(st.range(0));
}

// Only the text field's part: the finished text into a plain text field of
// the help window's size and font.
void FeldBen(benchmark::State& st)
{
    QString anzeige = HilTexAus(HilDat(static_cast<int>(st.range(0))));
    anzeige.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (auto _ : st) {
        QPlainTextEdit feld;
        feld.resize(504, 393);
        feld.setFont(CourierNew(9.75));
        feld.setPlainText(anzeige);
        benchmark::DoNotOptimize(feld.blockCount());
    }
    st.SetComplexityN(st.range(0));
}

// Resets the kernel's peak resident memory of the process to what it holds now.
bool SpiRssNeu()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// Time of the first paint of a widget after the start.
class ErsBil final : public QObject {
public:
    long long ns = 0;

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint && ns == 0)
            ns = MonNs();
        return false;
    }
};

void OeffnenBen(benchmark::State& st)
{
    const int zeilen = static_cast<int>(st.range(0));
    QTemporaryDir ver;
    const QByteArray daten = HilDat(zeilen);
    {
        QFile f(ver.filePath(QStringLiteral("YRN-HSW.txt")));
        if (!f.open(QIODevice::WriteOnly) || f.write(daten) != daten.size()) {
            st.SkipWithError("help file");
            return;
        }
    }
    for (auto _ : st) {
        SimPro p(false);
        p.pro->umg().proVer = ver.path();
        std::vector<long long> ein;
        ein.reserve(4000);
        QObject::connect(&p.kan->modell(), &KanMod::zykGelaufen, p.kan, [&ein](Seite s) {
            if (s == Seite::Ein)
                ein.push_back(MonNs());
        });
        p.kan->cheEinAut()->click();
        p.kan->comEinHan()->click();  // "Start"
        Warten(300);

        if (!SpiRssNeu()) {
            st.SkipWithError("/proc/self/clear_refs");
            return;
        }
        const long vorKib = RssKib();
        ErsBil erst;
        const long long t0 = MonNs();
        p.kan->MenHilPro()->trigger();
        auto* fen = qobject_cast<frmSofMod*>(p.pro->umg().reg.offen(QStringLiteral("frmSofMod")));
        if (!fen) {
            st.SkipWithError("help window");
            return;
        }
        fen->txtHilSof->viewport()->installEventFilter(&erst);
        for (int i = 0; i < 500 && erst.ns == 0; ++i)
            Warten(2);
        Warten(500);  // cycles after the opening
        const long spiKib = SpiRssKib();
        p.kan->comEinHan()->click();  // "Stop"

        // The longest gap between input cycles from just before the opening on.
        double luecke = 0;
        for (size_t i = 1; i < ein.size(); ++i)
            if (ein[i] > t0)
                luecke = std::max(luecke, static_cast<double>(ein[i] - ein[i - 1]) / 1e6);
        st.counters["erster_text_ms"] = erst.ns ? static_cast<double>(erst.ns - t0) / 1e6 : -1.0;
        st.counters["max_luecke_ms"] = luecke;
        st.counters["datei_mib"] = static_cast<double>(daten.size()) / (1024.0 * 1024.0);
        st.counters["speicher_mib"] = static_cast<double>(spiKib - vorKib) / 1024.0;
        st.counters["speicher_je_datei"] =
            static_cast<double>(spiKib - vorKib) * 1024.0 / static_cast<double>(daten.size());
        st.counters["gezeigt_zeilen"] = fen->txtHilSof->document()->blockCount();
        fen->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    st.SetLabel(QGuiApplication::platformName().toStdString());
}

}  // namespace

BENCHMARK(OeffnenBen)->Name("Hilfe_oeffnen")->Arg(0)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FeldBen)->Name("QPlainTextEdit_setPlainText")->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(HilTexAusBen)->Name("HilTexAus")->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK(FensterBen)->Name("frmSofMod_laden")->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
