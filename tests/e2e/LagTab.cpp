// SPDX-License-Identifier: GPL-3.0-or-later
// Prints where the named controls of the channel window and the file
// manager lie, as the program builds them: one line per control,
// "window name x y width height" in pixels of the window's central area.
// The end-to-end scripts take their click positions from this table
// instead of copies of the layout.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "settings/frmDatMan.h"
#include "shared/ProUmg.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class KeiMel final : public MelPra {
public:
    int16_t zeigen(QWidget*, const QString&, int16_t, const QString&) override { return MelAntNein; }
};

void Ausgeben(const char* fenster, QMainWindow& w)
{
    QWidget* fla = w.centralWidget();
    for (QWidget* c : fla->findChildren<QWidget*>()) {
        if (c->objectName().isEmpty())
            continue;
        const QRect r(c->mapTo(fla, QPoint(0, 0)), c->size());
        std::printf("%s %s %d %d %d %d\n", fenster, qPrintable(c->objectName()), r.x(), r.y(), r.width(),
                    r.height());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SimMod sim;
    ModBus bus(sim);
    KanMod mod(bus);
    KeiMel mel;
    ProUmg umg(mel);
    frmKanalSteu kan(umg, mod);
    Ausgeben("Kanalsteuerung", kan);
    frmDatMan dat(umg);
    Ausgeben("Dateimanager", dat);
    return 0;
}
