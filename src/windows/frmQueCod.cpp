// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frmQueCod.h"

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
#include <QKeySequence>
#include <QPushButton>

frmQueCod::frmQueCod(ProUmg&, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmQueCod"));
    setWindowTitle(QStringLiteral("Information Quellcode"));
    // The layout's outer size is the client area here; the window manager
    // adds its own frame around it.
    setFixedSize(Pix(4095), Pix(5985));
    const QFont standard = Arial(8.25);
    setFont(standard);
    setAutoFillBackground(true);
    FenFar(this, QPalette::Window, FarHelGra);

    Line1[0] = FenLin(this, QStringLiteral("Line1_0"), 120, 105, 120, 5880, 3, FarBlau);
    Line1[1] = FenLin(this, QStringLiteral("Line1_1"), 3990, 105, 3990, 5880, 3, FarBlau);
    Line2[0] = FenLin(this, QStringLiteral("Line2_0"), 120, 105, 3990, 105, 3, FarBlau);
    Line2[1] = FenLin(this, QStringLiteral("Line2_1"), 120, 5880, 3990, 5880, 3, FarBlau);

    const auto mitte = Qt::AlignHCenter;
    const auto links = Qt::AlignLeft;
    Label1 = FenBes(this, QStringLiteral("Label1"), QStringLiteral("Ein- und Ausgabemodul"), 210, 200, 3690, 435,
                    Arial(14.25, true), mitte);
    Label2 = FenBes(this, QStringLiteral("Label2"), QStringLiteral("YRN"), 1155, 525, 1695, 645, QuartzBuc(27.75), mitte);

    auto lab5 = [&](int i, const QString& text, double l, double t, double b, double h, const QFont& f,
                    Qt::Alignment a) {
        Label5[static_cast<size_t>(i)] = FenBes(this, QStringLiteral("Label5_%1").arg(i), text, l, t, b, h, f, a);
    };
    lab5(0, QStringLiteral("Interessenten an dem bewußt einfach gehaltenen und "), 240, 1200, 3615, 255, standard,
         links);
    lab5(7, QStringLiteral("und dokumentierten Quellcode erhalten diesen"), 240, 1440, 3615, 255, standard, links);
    lab5(2, QStringLiteral("nach Eingang von"), 240, 1680, 3615, 255, standard, links);
    lab5(1, QStringLiteral("15,00 DM (7,00 Euro) per Diskette"), 240, 1900, 3480, 330, Arial(9.75, true), links);
    lab5(8, QStringLiteral("10,00 DM (5,00 Euro) per Email"), 240, 2140, 3480, 330, Arial(9.75, true), links);
    lab5(5, QStringLiteral("an die unten genannte Kontaktadresse."), 240, 2440, 3480, 330, standard, links);
    lab5(6, QStringLiteral("Bitte Absender nicht vergessen!"), 240, 2760, 3660, 255, Arial(9.75, true), mitte);
    FenFar(Label5[6], QPalette::WindowText, QColor(255, 0, 0));

    auto lab4 = [&](int i, const QString& text, double t) {
        Label4[static_cast<size_t>(i)] =
            FenBes(this, QStringLiteral("Label4_%1").arg(i), text, 525, t, 3165, 225, Arial(9, true), mitte);
    };
    Label4[2] = FenBes(this, QStringLiteral("Label4_2"),
                       QStringLiteral("                Kontaktadresse                für den Bezug des Quellcodes"),
                       210, 3120, 3690, 585, Arial(11.25, true), mitte);
    Label4[2]->setWordWrap(true);
    lab4(3, KonNam(), 3765);
    lab4(4, KonStr(), 3975);
    lab4(6, KonOrt(), 4185);
    lab4(0, KonLan(), 4410);
    lab4(1, KonEMaZei(), 4660);

    cmdSchließen = FenKno(this, QStringLiteral("cmdSchließen"), QStringLiteral("Schließen"), 1365, 5280, 1485, 435,
                          Arial(9.75, true));
    connect(cmdSchließen, &QPushButton::clicked, this, [this] { cmdSchließen_Click(); });
    FenEsc(this, [this] { cmdSchließen_Click(); });
    cmdSchließen->setFocus();

    // Placed in the middle already, so it does not appear elsewhere first.
    FenZen(this);
}

bool frmQueCod::event(QEvent* ev)
{
    if (ev->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(ev);
}

void frmQueCod::Form_Activate() { FenZen(this); }

void frmQueCod::cmdSchließen_Click() { close(); }
