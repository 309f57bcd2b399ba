// SPDX-License-Identifier: GPL-3.0-or-later
#include "portdialog/frmParSch.h"

#include "portdialog/AdrLog.h"
#include "shared/Farben.h"
#include "shared/FenHil.h"
#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "shared/Twips.h"
#include "shared/ZugSti.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QPushButton>

namespace {

const QColor FarRahGru{128, 255, 128};
const QColor FarCya{0, 255, 255};
const QColor FarDezTex{64, 0, 64};

}  // namespace

frmParSch::frmParSch(ProUmg& umg, QWidget* kanSteu, QWidget* parent)
    : QWidget(parent, Qt::Window), umg_(umg), kanSteu_(kanSteu)
{
    setObjectName(QStringLiteral("frmParSch"));
    setWindowTitle(QStringLiteral("Parallele Schnittstelle"));
    // The layout's outer size is the client area here; the window manager
    // adds its own frame around it.
    setFixedSize(Pix(4275), Pix(3300));
    setAutoFillBackground(true);
    FenFar(this, QPalette::Window, FarHelGra);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(TwiRechteck(160, 105, 4005, 3060));
    Shape1->setAutoFillBackground(true);
    FenFar(Shape1, QPalette::Window, FarHelGru);
    ZugZieSet(Shape1);

    Line1[0] = FenLin(this, QStringLiteral("Line1_0"), 160, 105, 160, 3150, 4, FarBlau);
    Line1[1] = FenLin(this, QStringLiteral("Line1_1"), 4150, 105, 4150, 3150, 4, FarBlau);
    Line2[0] = FenLin(this, QStringLiteral("Line2_0"), 160, 105, 4150, 105, 4, FarBlau);
    Line2[1] = FenLin(this, QStringLiteral("Line2_1"), 160, 3150, 4150, 3150, 4, FarBlau);

    Label1 = FenBes(this, QStringLiteral("Label1"), QStringLiteral("Initialisierung"), 630, 210, 3060, 405,
                    Arial(14.25, true), Qt::AlignHCenter);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setLineWidth(1);
    Label1->setAutoFillBackground(true);
    FenFar(Label1, QPalette::Window, FarRahGru);
    FenFar(Label1, QPalette::WindowText, FarBlau);

    lblDez = FenBes(this, QStringLiteral("lblDez"), QStringLiteral("DEZ"), 630, 1005, 540, 330,
                    CourierNew(9.75, true), Qt::AlignHCenter);
    lblHex = FenBes(this, QStringLiteral("lblHex"), QStringLiteral("HEX"), 2205, 1005, 540, 330,
                    CourierNew(9.75, true), Qt::AlignHCenter);
    for (QLabel* l : {lblDez, lblHex}) {
        l->setAutoFillBackground(true);
        FenFar(l, QPalette::Window, FarHelGru);
    }

    txtDezWer = new QLineEdit(QStringLiteral("888"), this);
    txtDezWer->setObjectName(QStringLiteral("txtDezWer"));
    txtDezWer->setGeometry(TwiRechteck(1260, 945, 750, 360));
    txtDezWer->setFont(Arial(9.75, true));
    txtDezWer->setEnabled(false);
    FenFar(txtDezWer, QPalette::Base, FarCya);
    FenFar(txtDezWer, QPalette::Text, FarDezTex);

    txtHexWer = new QLineEdit(QStringLiteral("0378"), this);
    txtHexWer->setObjectName(QStringLiteral("txtHexWer"));
    txtHexWer->setGeometry(TwiRechteck(2940, 945, 750, 360));
    txtHexWer->setFont(Arial(9.75, true));
    txtHexWer->setMaxLength(32767);
    FenFar(txtHexWer, QPalette::Base, QColor(255, 255, 255));

    cmdParSch = FenKno(this, QStringLiteral("cmdParSch"), QStringLiteral("Default"), 630, 1470, 1380, 540, Arial(9));
    cmdNeuParSch = FenKno(this, QStringLiteral("cmdNeuParSch"), QStringLiteral("Neueinstellung"), 2205, 1470, 1485,
                          540, Arial(9.75));
    cmdForSch = FenKno(this, QStringLiteral("cmdForSch"), QStringLiteral("Schließen"), 630, 2205, 3060, 540,
                       Arial(9.75, true));

    setTabOrder(cmdForSch, cmdNeuParSch);
    setTabOrder(cmdNeuParSch, txtHexWer);
    setTabOrder(txtHexWer, cmdParSch);

    connect(cmdNeuParSch, &QPushButton::clicked, this, [this] { cmdNeuParSch_Click(); });
    connect(cmdParSch, &QPushButton::clicked, this, [this] { cmdParSch_Click(); });
    connect(cmdForSch, &QPushButton::clicked, this, [this] { cmdForSch_Click(); });
    FenEsc(this, [this] { cmdForSch_Click(); });
    txtDezWer->setAccessibleName(QStringLiteral("Adresse dezimal"));
    txtHexWer->setAccessibleName(QStringLiteral("Adresse hexadezimal"));
    // The labels name their fields; a screen reader takes a field's name
    // from its label, so the label says what "DEZ" and "HEX" stand for.
    lblDez->setAccessibleName(txtDezWer->accessibleName());
    lblHex->setAccessibleName(txtHexWer->accessibleName());
    lblDez->setBuddy(txtDezWer);
    lblHex->setBuddy(txtHexWer);

    Form_Load();
}

void frmParSch::Form_Load()
{
    if (kanSteu_)
        move(kanSteu_->pos());
    umg_.var.AdrParSch = AdrOefWer(umg_.var.AdrParSch);
    txtHexWer->setText(umg_.var.AdrParSch);
    txtDezWer->setText(AdrDezTex(umg_.var.AdrParSch));
    cmdForSch->setFocus();
}

void frmParSch::cmdNeuParSch_Click()
{
    const AdrNeu neu = AdrNeuEin(txtHexWer->text());
    txtHexWer->setText(neu.feld);
    umg_.var.AdrParSch = neu.AdrParSch;
    txtDezWer->setText(neu.dez);
}

void frmParSch::cmdParSch_Click()
{
    txtHexWer->setText(AdrStd);
    umg_.var.AdrParSch = txtHexWer->text();
    txtDezWer->setText(AdrDezTex(umg_.var.AdrParSch));
}

void frmParSch::cmdForSch_Click() { close(); }
