// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frmStartBild.h"

#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "shared/Twips.h"
#include "shared/FenHil.h"
#include "windows/FenZen.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace {
constexpr qint64 SchLan = 200;  // step length P of the sequence, ms
constexpr int SchAnz = 16;      // steps; the last six only wait
}  // namespace

void EchUhr::starten() { t_.start(); }

qint64 EchUhr::vergangen() const { return t_.elapsed(); }

void EchUhr::warten(qint64 msek)
{
    QEventLoop schleife;
    QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(msek, 1)), Qt::PreciseTimer, &schleife,
                       &QEventLoop::quit);
    schleife.exec();
}

frmStartBild::frmStartBild(ProUmg&, std::function<void()> kanSteuZeigen, QWidget* parent)
    : QWidget(parent, Qt::Window), kanSteuZeigen_(std::move(kanSteuZeigen)), uhr_(std::make_unique<EchUhr>())
{
    setObjectName(QStringLiteral("frmStartBild"));
    setWindowTitle(QStringLiteral("Startbildschirm"));
    // The picture fills the window: the layout's outer size is the client
    // area here, the window manager adds its frame around it.
    setFixedSize(Pix(7770), Pix(4800));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(TwiRechteck(0, 0, 7770, 4800));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap(QStringLiteral(":/bilder/StaBil.png")));
    Image1->setAccessibleName(QStringLiteral("Startbild"));

    // Texts are empty at first; the sequence fills them.
    lblBauGru = FenBes(this, QStringLiteral("lblBauGru"), QString(), 360, 2640, 6975, 495, Arial(20.25, true),
                       Qt::AlignHCenter);
    FenFar(lblBauGru, QPalette::WindowText, Qt::black);
    lblKurFor = FenBes(this, QStringLiteral("lblKurFor"), QString(), 2760, 3240, 2175, 495, Arial(20.25, true),
                       Qt::AlignHCenter);
    lblVerNum = FenBes(this, QStringLiteral("lblVerNum"), QString(), 5400, 4270, 2175, 320, Arial(14.25, true),
                       Qt::AlignRight);
    lblDatIni = FenBes(this, QStringLiteral("lblDatIni"), QString(), 200, 4305, 945, 225, Arial(8.25),
                       Qt::AlignLeft);
    lblDatRan = FenBes(this, QStringLiteral("lblDatRan"), QString(), 1160, 4305, 1555, 220, Arial(8.25),
                       Qt::AlignLeft);
    lblDatRan->setFrameStyle(QFrame::NoFrame);

    for (int i = 0; i < 10; ++i) {
        auto* b = new QLabel(this);
        b->setObjectName(QStringLiteral("lblDatFor_%1").arg(i));
        b->setGeometry(TwiRechteck(1200 + 150 * i, 4320, 120, i == 0 ? 200 : 195));
        FenFar(b, QPalette::Window, QColor(255, 0, 0));
        b->setAutoFillBackground(false);  // transparent, so not yet visible
        lblDatFor[static_cast<size_t>(i)] = b;
    }

    tmrStaTim1 = new QTimer(this);
    tmrStaTim1->setObjectName(QStringLiteral("tmrStaTim1"));
    connect(tmrStaTim1, &QTimer::timeout, this, [this] { tmrStaTim1_Timer(); });

    Form_Load();
}

frmStartBild::~frmStartBild() = default;

void frmStartBild::UhrSet(std::unique_ptr<StaUhr> uhr)
{
    if (uhr)
        uhr_ = std::move(uhr);
}

void frmStartBild::Form_Load()
{
    FenZenLad(this);
    tmrStaTim1->setInterval(3000);
    tmrStaTim1->start();
}

void frmStartBild::tmrStaTim1_Timer()
{
    if (gestartet_)
        return;  // a further tick while the sequence runs
    gestartet_ = true;
    StaAbl();
}

void frmStartBild::StaAbl()
{
    lblBauGru->setText(QStringLiteral("Ein- und Ausgabemodul"));
    lblKurFor->setText(QStringLiteral("YRN"));
    lblVerNum->setText(QStringLiteral("V 00"));
    lblDatIni->setText(QStringLiteral("Ladevorgang"));
    lblDatRan->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblDatRan->setLineWidth(1);

    QPointer<frmStartBild> selbst(this);
    uhr_->starten();
    for (int i = 0; i < SchAnz; ++i) {
        const qint64 ziel = SchLan * i;
        for (qint64 rest = ziel - uhr_->vergangen(); rest > 0; rest = ziel - uhr_->vergangen()) {
            uhr_->warten(rest);
            // The user may have closed the window while it waited.
            if (!selbst || beendet_)
                return;
        }
        if (i < 10)
            lblDatFor[static_cast<size_t>(i)]->setAutoFillBackground(true);
    }
    KanSteuEinmal();
    close();
}

void frmStartBild::KanSteuEinmal()
{
    if (gezeigt_)
        return;
    gezeigt_ = true;
    if (kanSteuZeigen_)
        kanSteuZeigen_();
}

void frmStartBild::closeEvent(QCloseEvent* ev)
{
    // Closed by the user before the end: the program goes on with the
    // channel window at once instead of ending without one.
    beendet_ = true;
    tmrStaTim1->stop();
    KanSteuEinmal();
    QWidget::closeEvent(ev);
}
