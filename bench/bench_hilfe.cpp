// Loading a help text of 1,000 to 100,000 lines: building the field text
// from the file's bytes, and opening the help window with such a file
// (reading, building, filling the text field). The cost should grow
// linearly with the number of lines; Google Benchmark fits the order.
#include "BenHil.h"

#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "windows/HilTex.h"
#include "windows/frmSofMod.h"

#include <QCoreApplication>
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

}  // namespace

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
