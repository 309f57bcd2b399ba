#include "portdialog/frmParSch.h"

#include "portdialog/AdrLog.h"
#include "shared/Farben.h"
#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "shared/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QColor FarRahGru{128, 255, 128};
const QColor FarCya{0, 255, 255};
const QColor FarDezTex{64, 0, 64};

void Farbe(QWidget* w, QPalette::ColorRole rolle, const QColor& f)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Active, rolle, f);
    p.setColor(QPalette::Inactive, rolle, f);
    p.setColor(QPalette::Disabled, rolle, f);
    w->setPalette(p);
}

// A straight line of the given width in pixels between two points in
// twips, drawn as a filled strip centred on the line.
QFrame* Linie(QWidget* eltern, const QString& name, double x1, double y1, double x2, double y2, int breite)
{
    auto* l = new QFrame(eltern);
    l->setObjectName(name);
    const int h = breite / 2;
    const int px1 = Pix(x1), py1 = Pix(y1), px2 = Pix(x2), py2 = Pix(y2);
    l->setGeometry(std::min(px1, px2) - h, std::min(py1, py2) - h, std::abs(px2 - px1) + breite,
                   std::abs(py2 - py1) + breite);
    l->setAutoFillBackground(true);
    Farbe(l, QPalette::Window, FarBlau);
    return l;
}

QLabel* Beschriftung(QWidget* eltern, const QString& name, const QString& text, const QRect& r, const QFont& f)
{
    auto* l = new QLabel(text, eltern);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setFont(f);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

QPushButton* Knopf(QWidget* eltern, const QString& name, const QString& text, const QRect& r, const QFont& f)
{
    auto* k = new QPushButton(text, eltern);
    k->setObjectName(name);
    k->setGeometry(r);
    k->setFont(f);
    k->setAutoDefault(false);
    return k;
}

}  // namespace

frmParSch::frmParSch(ProUmg& umg, QWidget* kanSteu, QWidget* parent)
    : QWidget(parent, Qt::Window), umg_(umg), kanSteu_(kanSteu)
{
    setObjectName(QStringLiteral("frmParSch"));
    setWindowTitle(QStringLiteral("Parallele Schnittstelle"));
    setAttribute(Qt::WA_DeleteOnClose);  // closing unloads the dialog
    // The layout's outer size is the client area here; the window manager
    // adds its own frame around it.
    setFixedSize(Pix(4275), Pix(3300));
    setAutoFillBackground(true);
    Farbe(this, QPalette::Window, FarHelGra);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(TwiRec(160, 105, 4005, 3060));
    Shape1->setAutoFillBackground(true);
    Farbe(Shape1, QPalette::Window, FarHelGru);

    Line1[0] = Linie(this, QStringLiteral("Line1_0"), 160, 105, 160, 3150, 4);
    Line1[1] = Linie(this, QStringLiteral("Line1_1"), 4150, 105, 4150, 3150, 4);
    Line2[0] = Linie(this, QStringLiteral("Line2_0"), 160, 105, 4150, 105, 4);
    Line2[1] = Linie(this, QStringLiteral("Line2_1"), 160, 3150, 4150, 3150, 4);

    Label1 = Beschriftung(this, QStringLiteral("Label1"), QStringLiteral("Initialisierung"),
                          TwiRec(630, 210, 3060, 405), Arial(14.25, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setLineWidth(1);
    Label1->setAutoFillBackground(true);
    Farbe(Label1, QPalette::Window, FarRahGru);
    Farbe(Label1, QPalette::WindowText, FarBlau);

    lblDez = Beschriftung(this, QStringLiteral("lblDez"), QStringLiteral("DEZ"), TwiRec(630, 1005, 540, 330),
                          CourierNew(9.75, true));
    lblHex = Beschriftung(this, QStringLiteral("lblHex"), QStringLiteral("HEX"), TwiRec(2205, 1005, 540, 330),
                          CourierNew(9.75, true));
    for (QLabel* l : {lblDez, lblHex}) {
        l->setAutoFillBackground(true);
        Farbe(l, QPalette::Window, FarHelGru);
    }

    txtDezWer = new QLineEdit(QStringLiteral("888"), this);
    txtDezWer->setObjectName(QStringLiteral("txtDezWer"));
    txtDezWer->setGeometry(TwiRec(1260, 945, 750, 360));
    txtDezWer->setFont(Arial(9.75, true));
    txtDezWer->setEnabled(false);
    Farbe(txtDezWer, QPalette::Base, FarCya);
    Farbe(txtDezWer, QPalette::Text, FarDezTex);

    txtHexWer = new QLineEdit(QStringLiteral("0378"), this);
    txtHexWer->setObjectName(QStringLiteral("txtHexWer"));
    txtHexWer->setGeometry(TwiRec(2940, 945, 750, 360));
    txtHexWer->setFont(Arial(9.75, true));
    txtHexWer->setMaxLength(32767);
    Farbe(txtHexWer, QPalette::Base, QColor(255, 255, 255));

    cmdParSch = Knopf(this, QStringLiteral("cmdParSch"), QStringLiteral("Default"), TwiRec(630, 1470, 1380, 540),
                      Arial(9));
    cmdNeuParSch = Knopf(this, QStringLiteral("cmdNeuParSch"), QStringLiteral("Neueinstellung"),
                         TwiRec(2205, 1470, 1485, 540), Arial(9.75));
    cmdForSch = Knopf(this, QStringLiteral("cmdForSch"), QStringLiteral("Schließen"), TwiRec(630, 2205, 3060, 540),
                      Arial(9.75, true));

    setTabOrder(cmdForSch, cmdNeuParSch);
    setTabOrder(cmdNeuParSch, txtHexWer);
    setTabOrder(txtHexWer, cmdParSch);

    connect(cmdNeuParSch, &QPushButton::clicked, this, [this] { cmdNeuParSch_Click(); });
    connect(cmdParSch, &QPushButton::clicked, this, [this] { cmdParSch_Click(); });
    connect(cmdForSch, &QPushButton::clicked, this, [this] { cmdForSch_Click(); });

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
