// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frmAutVer.h"

#include "shared/Farben.h"
#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "shared/Twips.h"
#include "shared/FenHil.h"
#include "windows/FenZen.h"
#include "windows/Kontakt.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QKeySequence>
#include <QPushButton>

frmAutVer::frmAutVer(ProUmg&, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmAutVer"));
    setWindowTitle(QStringLiteral("Information Autoren und Version"));
    // The layout's outer size is the client area here; the window manager
    // adds its own frame around it.
    setFixedSize(Pix(4095), Pix(5985));
    setFont(Arial(8.25));
    setAutoFillBackground(true);
    FenFar(this, QPalette::Window, FarHelGra);

    Line1[0] = FenLin(this, QStringLiteral("Line1_0"), 105, 105, 105, 5880, 3, FarBlau);
    Line1[1] = FenLin(this, QStringLiteral("Line1_1"), 3990, 105, 3990, 5880, 3, FarBlau);
    Line2[0] = FenLin(this, QStringLiteral("Line2_0"), 105, 105, 3990, 105, 3, FarBlau);
    Line2[1] = FenLin(this, QStringLiteral("Line2_1"), 105, 5880, 3990, 5880, 3, FarBlau);

    const auto mitte = Qt::AlignHCenter;
    const auto links = Qt::AlignLeft;
    Label1 = FenBes(this, QStringLiteral("Label1"), QStringLiteral("Ein- und Ausgabemodul"), 210, 210, 3690, 435,
                    Arial(14.25, true), mitte);
    Label2 = FenBes(this, QStringLiteral("Label2"), QStringLiteral("YRN"), 1155, 525, 1695, 645, QuartzBuc(27.75), mitte);
    Label3 = FenBes(this, QStringLiteral("Label3"), QStringLiteral("YRN-WIN V 00"), 945, 1260, 2115, 330,
                    Arial(12, true), mitte);

    auto lab4 = [&](int i, const QString& text, double l, double t, double b, double h, const QFont& f,
                    Qt::Alignment a) {
        Label4[static_cast<size_t>(i)] = FenBes(this, QStringLiteral("Label4_%1").arg(i), text, l, t, b, h, f, a);
    };
    lab4(0, QStringLiteral("Programmtyp: Freeware"), 315, 1575, 3165, 330, Arial(9), links);
    lab4(1, QStringLiteral("Inhalt: Steuerung von externen Geräten über"), 315, 1785, 3690, 330, Arial(9), links);
    lab4(8, QStringLiteral("            die parallele Schnittstelle"), 315, 1995, 3690, 330, Arial(9), links);
    lab4(2, QStringLiteral("Kontaktadresse für Anfragen"), 210, 2310, 3690, 330, Arial(11.25, true), mitte);
    lab4(3, KonNam(), 525, 2625, 3165, 225, Arial(8.25, true), mitte);
    lab4(4, KonStr(), 525, 2835, 3165, 225, Arial(8.25, true), mitte);
    lab4(6, KonOrt(), 525, 3045, 3165, 225, Arial(8.25, true), mitte);
    lab4(7, KonLan(), 525, 3255, 3165, 225, Arial(8.25, true), mitte);
    lab4(9, KonEMaZei(), 240, 3465, 3615, 270, Arial(9.75, true), mitte);
    lab4(5, QStringLiteral("In Zusammenarbeit mit"), 840, 3780, 2325, 330, Arial(9.75, true), mitte);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(TwiRechteck(945, 4095, 2205, 1140));
    Image1->setPixmap(QPixmap(QStringLiteral(":/bilder/Logo.png")));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // at its own size, not stretched
    Image1->setAccessibleName(QStringLiteral("Logo des Partners"));

    cmdSchließen = FenKno(this, QStringLiteral("cmdSchließen"), QStringLiteral("Schließen"), 1365, 5355, 1485, 435,
                          Arial(9.75, true));
    connect(cmdSchließen, &QPushButton::clicked, this, [this] { cmdSchließen_Click(); });
    FenEsc(this, [this] { cmdSchließen_Click(); });
    cmdSchließen->setFocus();

    // Placed in the middle already, so it does not appear elsewhere first.
    FenZen(this);
}

bool frmAutVer::event(QEvent* ev)
{
    if (ev->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(ev);
}

void frmAutVer::Form_Activate() { FenZen(this); }

void frmAutVer::cmdSchließen_Click() { close(); }
