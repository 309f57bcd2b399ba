// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the time from starting the program's process to the first
// paint of its first window, the start screen. Each iteration starts this
// program again as a child that goes through the steps of the program's
// start (options, backend, application, translator, fonts, program object,
// start screen) and reports the moment its start screen has been painted.
// The platform is what QT_QPA_PLATFORM says.
#include "BenHil.h"

#include "app/PorWah.h"
#include "app/ProObj.h"
#include "bus/PortIo.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

std::string SelPfa;  // this program, to start it again

// Reports the first paint of the start screen and ends the process.
class ErsMal final : public QObject {
public:
    explicit ErsMal(int fd) : fd_(fd) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (!fertig_ && ev->type() == QEvent::Paint && obj->isWidgetType()
            && static_cast<QWidget*>(obj)->window()->objectName() == QLatin1String("frmStartBild")) {
            fertig_ = true;
            // Once the paint that is under way has been delivered to the screen.
            QTimer::singleShot(0, [this] {
                const std::string t = std::to_string(MonNs()) + "\n";
                [[maybe_unused]] const ssize_t n = ::write(fd_, t.data(), t.size());
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    int fd_;
    bool fertig_ = false;
};

int Kind(int argc, char** argv, int fd)
{
    // As the program's main() does, with the simulated module.
    PorOpt opt;
    opt.simulieren = true;
    PorWahl wahl = PorOef(opt);
    QApplication app(argc, argv);
    QTranslator qtDe;
    if (qtDe.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtDe);
    ErsMal ersMal(fd);
    QtMelPra mel;
    ProObj programm(std::move(wahl), mel);
    programm.starten();
    return app.exec();
}

void Start(benchmark::State& st)
{
    for (auto _ : st) {
        int rohr[2];
        if (pipe(rohr) != 0) {
            st.SkipWithError("pipe");
            return;
        }
        const std::string arg = "--kind=" + std::to_string(rohr[1]);
        char* args[] = {const_cast<char*>(SelPfa.c_str()), const_cast<char*>(arg.c_str()), nullptr};
        const long long t0 = MonNs();
        pid_t pid = 0;
        if (posix_spawn(&pid, SelPfa.c_str(), nullptr, nullptr, args, environ) != 0) {
            st.SkipWithError("posix_spawn");
            return;
        }
        ::close(rohr[1]);
        std::string aus;
        char puf[64];
        ssize_t n;
        while ((n = ::read(rohr[0], puf, sizeof puf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                aus.append(puf, static_cast<size_t>(n));
        ::close(rohr[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (aus.empty()) {
            st.SkipWithError("the child reported no paint");
            return;
        }
        st.SetIterationTime(static_cast<double>(std::stoll(aus) - t0) / 1e9);
    }
    st.SetLabel(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(Standard)")).toStdString());
}

}  // namespace

BENCHMARK(Start)->Name("Start_bis_Startbild_gemalt")->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::string kind = ArgNeh(argc, argv, "kind", "");
    if (!kind.empty())
        return Kind(argc, argv, std::stoi(kind));
    SelPfa = "/proc/self/exe";
    char pfa[4096];
    const ssize_t n = readlink("/proc/self/exe", pfa, sizeof pfa - 1);
    if (n > 0)
        SelPfa.assign(pfa, static_cast<size_t>(n));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
