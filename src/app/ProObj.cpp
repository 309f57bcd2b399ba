// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProObj.h"
#include "app/SimPla.h"

#include "bus/ModBus.h"
#include "bus/PortIo.h"
#include "bus/SimMod.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "portdialog/frmParSch.h"
#include "programm/AblLau.h"
#include "programm/AblUhr.h"
#include "programmfen/frmAblPro.h"
#include "settings/EinSteKom.h"
#include "sim/frmModSim.h"
#include "windows/FenZen.h"
#include "windows/frmAutVer.h"
#include "windows/frmHarMod.h"
#include "windows/frmProAbl.h"
#include "windows/frmQueCod.h"
#include "windows/frmSofMod.h"
#include "windows/frmStartBild.h"
#include "wiring/frmVerTes.h"
#include "zeitverlauf/frmZeiVer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <algorithm>

ProObj::ProObj(PorWahl wahl, MelPra& mel, QObject* parent)
    : QObject(parent), wahl_(std::move(wahl)), umg_(mel)
{
    umg_.proVer = QCoreApplication::applicationDirPath();
    bus_ = std::make_unique<ModBus>(*wahl_.port);
    mod_ = std::make_unique<KanMod>(*bus_);
    uhr_ = std::make_unique<AblUhrMon>();
    lau_ = std::make_unique<AblLau>(*mod_, *uhr_);
}

ProObj::~ProObj()
{
    // Windows still open at exit refer to the bus and the variables. The
    // Zeitverlauf records from the model and may have the port lent to its
    // capture thread: it goes before them.
    delete umg_.reg.offen(QStringLiteral("frmZeiVer"));
    delete umg_.reg.offen(QStringLiteral("frmAblPro"));
    kom_.reset();
    delete kan_.data();
    delete sim_.data();
}

void ProObj::hinweisAnh(const QString& text)
{
    wahl_.hinweis += (wahl_.hinweis.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + text;
}

void ProObj::starten()
{
    auto* start = new frmStartBild(umg_, [this] { KanSteuZeigen(); });
    umg_.reg.uebernehmen(start);
    start->show();
}

void ProObj::KanSteuZeigen()
{
    if (kan_) {
        kan_->raise();
        kan_->activateWindow();
        return;
    }
    kan_ = new frmKanalSteu(umg_, *mod_);
    kan_->setObjectName(QStringLiteral("frmKanalSteu"));
    // The Zeitverlauf is a view of this session: it goes with the channel
    // window (a fast capture still running is cancelled, the sides resume).
    connect(kan_, &QObject::destroyed, this, [this] {
        if (QWidget* z = umg_.reg.offen(QStringLiteral("frmZeiVer")))
            z->close();
    });
    kom_ = std::make_unique<EinSteKom>(umg_, *kan_);
    verbinden();
    umg_.reg.uebernehmen(kan_);
    umg_.reg.anmelden(kan_);
    kan_->adjustSize();  // its final size, so that it is centred as it will be shown
    FenZenLad(kan_);
    kan_->show();
    kan_->raise();
    kan_->activateWindow();
    if (wahl_.sim)
        SimZeigen();
    if (!wahl_.hinweis.isEmpty()) {
        // Shown once, after the channel window is up, so the user sees why.
        const QString hinweis = std::exchange(wahl_.hinweis, QString());
        QTimer::singleShot(0, kan_, [this, hinweis] {
            if (kan_)
                umg_.mel.zeigen(kan_, hinweis, MelStiOk, QStringLiteral("Hinweis"));
        });
    }
}

void ProObj::SimZeigen()
{
    sim_ = new frmModSim(*wahl_.sim);
    umg_.reg.uebernehmen(sim_);
    // Ctrl+M goes from the channel window to the simulator and back: without
    // a window manager nothing else reaches it by keyboard.
    auto wechsel = [](QWidget* von, QWidget* nach) {
        auto* tas = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), von);
        tas->setObjectName(QStringLiteral("tasSimWec"));
        connect(tas, &QShortcut::activated, nach, [nach] {
            nach->show();
            nach->raise();
            nach->activateWindow();
        });
    };
    wechsel(kan_, sim_);
    wechsel(sim_, kan_);
    // Not announced to the window registry: the simulator is our own
    // addition, and a return from it to the channel window is no return from
    // another of the program's windows (nothing read is applied again).
    sim_->adjustSize();
    // A window manager puts its frame around the channel window before it is
    // first exposed; the place is worked out then, with the frame known.
    if (QWindow* fen = kan_->windowHandle(); fen && !fen->isExposed())
        fen->installEventFilter(this);
    else
        SimSetzen();
}

void ProObj::SimSetzen()
{
    if (!sim_ || !kan_ || sim_->isVisible())
        return;
    // Centred with the frame first, then placed beside the simulator.
    FenZenRah(kan_);
    const QRect innen = kan_->geometry();
    const QRect aussen = kan_->frameGeometry();
    const QMargins rahmen(innen.left() - aussen.left(), innen.top() - aussen.top(), aussen.right() - innen.right(),
                          aussen.bottom() - innen.bottom());
    const QRect bild = kan_->screen() ? kan_->screen()->availableGeometry() : aussen;
    // The simulator gets the same frame as the channel window.
    const SimLag lag = SimPla(aussen, sim_->size().grownBy(rahmen), bild);
    if (lag.kan != aussen.topLeft())
        kan_->move(lag.kan);
    sim_->move(lag.sim);
    sim_->show();
    if (lag.darunter) {
        kan_->raise();
        kan_->activateWindow();
    }
}

bool ProObj::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::Expose && kan_ && obj == kan_->windowHandle() && kan_->windowHandle()->isExposed()) {
        obj->removeEventFilter(this);
        // After the expose has been handled, so the frame is in the geometry.
        QTimer::singleShot(0, this, [this] { SimSetzen(); });
    }
    return QObject::eventFilter(obj, ev);
}

// The fourth menu after "Information", for the additions' windows.
QMenu* ProObj::MenExt()
{
    if (auto* men = kan_->menuBar()->findChild<QMenu*>(QStringLiteral("MenExt")))
        return men;
    QMenu* men = kan_->menuBar()->addMenu(QStringLiteral("E&xtras"));
    men->setObjectName(QStringLiteral("MenExt"));
    return men;
}

void ProObj::verbinden()
{
    frmKanalSteu* kan = kan_;
    FenReg& reg = umg_.reg;

    connect(kan->MenAdrParSch(), &QAction::triggered, this, [this] {
        umg_.reg.oeffnen(QStringLiteral("frmParSch"), [this] { return new frmParSch(umg_, kan_); });
    });
    connect(kan->MenProEin(), &QAction::triggered, this, [this] { kom_->MenProEin_Click(); });
    connect(kan->MenKanBel(), &QAction::triggered, this, [this] { kom_->MenKanBel_Click(); });
    connect(kan->MenHilPro(), &QAction::triggered, this, [this] {
        umg_.reg.oeffnen(QStringLiteral("frmSofMod"), [this] { return new frmSofMod(umg_, kan_); });
    });
    connect(kan->MenHarMod(), &QAction::triggered, this, [this] {
        umg_.reg.oeffnen(QStringLiteral("frmHarMod"), [this] { return new frmHarMod(umg_, kan_); });
    });
    connect(kan->MenAutVer(), &QAction::triggered, this, [this] {
        umg_.reg.oeffnen(QStringLiteral("frmAutVer"), [this] { return new frmAutVer(umg_); });
    });
    connect(kan->MenQueCod(), &QAction::triggered, this, [this] {
        umg_.reg.oeffnen(QStringLiteral("frmQueCod"), [this] { return new frmQueCod(umg_); });
    });
    QAction* zeiVer = MenExt()->addAction(QStringLiteral("&Zeitverlauf…"));
    zeiVer->setObjectName(QStringLiteral("MenZeiVer"));
    connect(zeiVer, &QAction::triggered, this, [this] {
        umg_.reg.oeffnen(QStringLiteral("frmZeiVer"), [this] {
            auto* fen = new frmZeiVer(umg_, *mod_, *bus_, zeiOrd_);
            // While the fast capture has the port, the channel window waits.
            connect(fen, &frmZeiVer::busBelegt, this, [this](bool belegt) {
                if (kan_)
                    kan_->setEnabled(!belegt);
            });
            // Every step of a running program as a marker; 0 marks its end.
            connect(lau_.get(), &AblLau::schrittBegonnen, fen, [this, fen](int nr, qint64 us) {
                const auto& sch = lau_->programm().schritte;
                const QString text = nr >= 1 && size_t(nr) <= sch.size() ? sch[size_t(nr) - 1].kommentar : QString();
                fen->markeSetzen(MarArt::Schritt, nr, text, us);
            });
            return fen;
        });
    });
    QAction* verTes = MenExt()->addAction(QStringLiteral("&Verdrahtungstest…"));
    verTes->setObjectName(QStringLiteral("MenVerTes"));
    connect(verTes, &QAction::triggered, this, [this] {
        umg_.reg.oeffnen(QStringLiteral("frmVerTes"), [this] {
            // The test takes the bus for itself: the channel window waits.
            auto* dlg = new frmVerTes(*mod_, kan_);
            dlg->setWindowModality(Qt::WindowModal);
            // A running program owns the outputs as much as the test would.
            dlg->startSperre = [this] {
                return lau_->aktiv() ? QStringLiteral("Ein Ablaufprogramm läuft; der Test startet erst, wenn es "
                                                      "gestoppt ist (Extras, Ablaufprogramm, Stopp).")
                                     : QString();
            };
            return dlg;
        });
    });
    QAction* ablPro = MenExt()->addAction(QStringLiteral("&Ablaufprogramm…"));
    ablPro->setObjectName(QStringLiteral("MenAblPro"));
    connect(ablPro, &QAction::triggered, this, [this] {
        umg_.reg.oeffnen(QStringLiteral("frmAblPro"), [this] {
            auto* fen = new frmAblPro(umg_, *lau_);
            if (!ablPfa_.isEmpty() && fen->programm() == lau_->programm())
                fen->pfadSet(ablPfa_);
            // The file the runner's program belongs to follows the window,
            // so a window opened again saves to the right one.
            connect(fen, &frmAblPro::pfadGeaendert, this, [this](const QString& p) { ablPfa_ = p; });
            FenZenLad(fen);
            return fen;
        });
    });
    for (QPushButton* knopf : {kan->cmdProEdi(), kan->cmdProSch(), kan->cmdProSta()}) {
        connect(knopf, &QPushButton::clicked, this, [this] {
            umg_.reg.oeffnen(QStringLiteral("frmProAbl"), [this] { return new frmProAbl(umg_); });
        });
    }

    // Read settings are applied when the user comes back to the channel
    // window from another of the program's windows, not from another program.
    connect(&reg, &FenReg::aktiviert, this, [this](QWidget* neu, QWidget* vorher) {
        if (kan_ && neu == kan_ && vorher != kan_ && kom_)
            kom_->Aktivierung();
    });

    // When a dialog closes, the user returns to the channel window, as on a
    // desktop whose window manager hands the focus back (and as without one).
    connect(&reg, &FenReg::geschlossen, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (kan_ && kan_->isVisible() && !QApplication::activeWindow())
                kan_->activateWindow();
        });
    });

    connect(kan, &QObject::destroyed, this, [this] {
        kom_.reset();
        if (sim_)
            sim_->close();  // the simulator belongs to the channel window
    });
}
