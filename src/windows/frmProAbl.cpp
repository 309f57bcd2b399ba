// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frmProAbl.h"

#include "shared/Farben.h"
#include "shared/ProUmg.h"
#include "shared/Twips.h"
#include "shared/FenHil.h"
#include "windows/FenZen.h"

#include <QEvent>
#include <QTimer>

frmProAbl::frmProAbl(ProUmg& umg, QWidget* parent) : QWidget(parent, Qt::Window), umg_(umg)
{
    setObjectName(QStringLiteral("frmProAbl"));
    setWindowTitle(QStringLiteral("Programm"));
    // The layout's outer size is the client area here; the window manager
    // adds its own frame around it.
    setFixedSize(Pix(8055), Pix(3795));
    setAutoFillBackground(true);
    FenFar(this, QPalette::Window, FarHelGra);
    Form_Load();
}

void frmProAbl::Form_Load() { FenZenLad(this); }

bool frmProAbl::event(QEvent* ev)
{
    if (ev->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(ev);
}

void frmProAbl::Form_Activate()
{
    if (gezeigt_)
        return;
    gezeigt_ = true;
    // The modal note runs from the event loop, not inside the activation.
    QTimer::singleShot(0, this, [this] { Hinweis(); });
}

void frmProAbl::Hinweis()
{
    umg_.Melden(this,
                QStringLiteral("Option in dieser Version noch nicht verfügbar.\r\n\r\n"
                               "         Bitte bei Kontaktadresse anfragen!"),
                MelStiOk, QStringLiteral("Hinweis"));
    close();
}
