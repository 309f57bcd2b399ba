// SPDX-License-Identifier: GPL-3.0-or-later
// Prints where the named controls of the channel window and the file
// manager lie, as the program builds them: one line per control,
// "window name x y width height" in pixels of the window's central area.
// The end-to-end scripts take their click positions from this table
// instead of copies of the layout.
#include "bus/ModBus.h"
#include "bus/SimMod.h"
#include "channels/KanWid.h"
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

void Zeile(const char* fenster, const QString& name, const QRect& r)
{
    std::printf("%s %s %d %d %d %d\n", fenster, qPrintable(name), r.x(), r.y(), r.width(), r.height());
}

void Ausgeben(const char* fenster, QMainWindow& w)
{
    QWidget* fla = w.centralWidget();
    for (QWidget* c : fla->findChildren<QWidget*>()) {
        if (c->objectName().isEmpty())
            continue;
        const QRect r(c->mapTo(fla, QPoint(0, 0)), c->size());
        Zeile(fenster, c->objectName(), r);
        // The indicators and their click areas, which one widget draws.
        if (auto* f = qobject_cast<AnzFel*>(c))
            for (int i = 0; i < AnzFel::Anzahl; ++i) {
                Zeile(fenster, f->name(i), QRect(f->parentWidget()->mapTo(fla, f->box(i).topLeft()), f->box(i).size()));
                Zeile(fenster, f->kliName(i),
                      QRect(f->parentWidget()->mapTo(fla, f->kliFla(i).topLeft()), f->kliFla(i).size()));
            }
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
