// YRN-WIN: drives an I/O module on the parallel port.
#include "app/PorWah.h"
#include "app/ProObj.h"
#include "bus/PortIo.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const PorOpt opt = OptLes(args);
    if (!opt.fehler.isEmpty()) {
        std::fprintf(stderr, "yrn-win: %s\nWeitere Informationen: yrn-win --help\n", qPrintable(opt.fehler));
        return 2;
    }
    if (opt.hilfe) {
        std::fputs(HilTex().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("yrn-win %s\n", YRN_VERSION);
        return 0;
    }

    // The port permission is taken, and every privilege dropped, before any
    // GUI code runs.
    PorWahl wahl = PorOef(opt);
    if (wahl.rechteUebrig) {
        // Never run the GUI with rights it does not need.
        std::fprintf(stderr, "yrn-win: %s\n", qPrintable(wahl.hinweis));
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yrn-win"));
    QApplication::setApplicationVersion(QStringLiteral(YRN_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/yrn-win.png")));

    // The interface is German whatever the user's locale: standard buttons
    // say "Ja", "Nein", "OK".
    QTranslator qtDe;
    if (qtDe.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtDe);

    // The seven-segment font of the byte displays.
    QFont::insertSubstitution(QStringLiteral("Quartz"), QStringLiteral("DSEG7 Classic"));

    ProObj programm(std::move(wahl));
    programm.starten();
    return app.exec();
}
