// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/HilFen.h"

#include "shared/Farben.h"
#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "shared/Twips.h"
#include "shared/FenHil.h"
#include "windows/HilTex.h"

#include <QKeySequence>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>

HilFen::HilFen(ProUmg& umg, QWidget* kanSteu, const QString& fenNam, const QString& titel, const QString& datNam,
               const QString& felNam, QWidget* parent)
    : QWidget(parent, Qt::Window), umg_(umg), kanSteu_(kanSteu), datNam_(datNam)
{
    setObjectName(fenNam);
    setWindowTitle(titel);
    // The layout's outer size is the client area here; the window manager
    // adds its own frame around it.
    setFixedSize(Pix(7560), Pix(6675));
    setAutoFillBackground(true);
    FenFar(this, QPalette::Window, FarHelGra);

    cmdSchließen = FenKno(this, QStringLiteral("cmdSchließen"), QStringLiteral("Schließen"), 2760, 6000, 1590, 540,
                          Arial(9.75, true));
    connect(cmdSchließen, &QPushButton::clicked, this, [this] { cmdSchließen_Click(); });

    txt_ = new QPlainTextEdit(this);
    txt_->setObjectName(felNam);
    txt_->setGeometry(TwiRechteck(0, 0, 7575, 5895));
    txt_->setFont(CourierNew(9.75));
    txt_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txt_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the text for the button, as in every other window; the
    // text stays editable.
    txt_->setTabChangesFocus(true);
    txt_->setAccessibleName(QStringLiteral("Hilfetext"));
    txt_->verticalScrollBar()->setAccessibleName(QStringLiteral("Bildlaufleiste Hilfetext"));
    txt_->horizontalScrollBar()->setAccessibleName(QStringLiteral("Waagerechte Bildlaufleiste Hilfetext"));
    FenEsc(this, [this] { cmdSchließen_Click(); });

    // The button comes first in the tab order and has the focus.
    setTabOrder(cmdSchließen, txt_);
    cmdSchließen->setFocus();

    HilTexLad();
}

void HilFen::HilTexLad()
{
    if (kanSteu_)
        move(kanSteu_->pos());
    const HilLad lad = HilTexLes(HilDatPfa(umg_.proVer, datNam_));
    // The field shows CR LF as line breaks.
    QString anzeige = lad.text;
    anzeige.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    txt_->setPlainText(anzeige);
}

QString HilFen::FelTex() const
{
    QString t = txt_->toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void HilFen::cmdSchließen_Click() { close(); }
