#include "channels/frmKanalSteu.h"

#include "bus/KanZyk.h"
#include "bus/ModBus.h"
#include "channels/KanWid.h"
#include "shared/Farben.h"
#include "shared/FenHil.h"
#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "shared/Twips.h"
#include "shared/WerTex.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

const QString TexHan = QStringLiteral("Handbetrieb");
const QString TexSta = QStringLiteral("Start");
const QString TexSto = QStringLiteral("Stop");

constexpr int16_t TasEnt = 13;  // key code of Enter
constexpr int16_t TexMaxLan = 48;

// Where the controls of one channel group lie, in twips.
struct GruLag {
    int ranL, ranT;          // frame
    const char* titel;       // heading
    const char* titName;
    int titL, titT;
    int bitX, anzX, txtX;    // bit label, indicator, name field
    int top0;                // indicator top of row 0
    bool eingang;
};

constexpr GruLag GruLagTab[4] = {
    {105, 105, "Eingangskanal 0", "lblEinKan0", 630, 150, 210, 735, 1050, 555, true},
    {120, 3240, "Eingangskanal 1", "lblEinKan1", 645, 3285, 225, 750, 1065, 3690, true},
    {3840, 120, "Ausgangskanal 0", "lblAusKan0", 4365, 165, 3945, 4470, 4785, 570, false},
    {3840, 3240, "Ausgangskanal 1", "lblAusKan1", 4365, 3285, 3945, 4470, 4785, 3690, false},
};

constexpr int RanBre = 3585, RanHoe = 3060;   // group frame
constexpr int ZeiAbs = 315;                   // row pitch
constexpr int AnzBre = 195, AnzHoe = 300;     // indicator box
constexpr int BitBre = 435, BitHoe = 225;     // bit label
constexpr int TxtBre = 2500, TxtHoe = 315;    // name field
constexpr int LinDic = 15;                    // thin line: one pixel

// Key codes of the classic toolkit for the keys that carry one; Enter in
// both forms is 13.
int16_t TasCod(int taste)
{
    switch (taste) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return TasEnt;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: break;
    }
    if ((taste >= Qt::Key_0 && taste <= Qt::Key_9) || (taste >= Qt::Key_A && taste <= Qt::Key_Z))
        return static_cast<int16_t>(taste);
    if (taste >= Qt::Key_F1 && taste <= Qt::Key_F24)
        return static_cast<int16_t>(112 + (taste - Qt::Key_F1));
    return static_cast<int16_t>(taste & 0xFF);
}

// Shift state as 1 = Shift, 2 = Ctrl, 4 = Alt.
int16_t UmsCod(Qt::KeyboardModifiers m)
{
    int16_t s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

Qt::CheckState CheZus(int16_t wert)
{
    return wert == 1 ? Qt::Checked : wert == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

int16_t CheWer(const QCheckBox* che)
{
    switch (che->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

TakWec* Wec(QTimer* tim)
{
    return tim->findChild<TakWec*>(QString(), Qt::FindDirectChildrenOnly);
}

// Starts or stops a cycle timer together with its wake-up.
void TimSet(QTimer* tim, bool an)
{
    TakWec* wec = Wec(tim);
    if (an) {
        tim->start();
        if (wec)
            wec->starten();
    } else {
        tim->stop();
        if (wec)
            wec->anhalten();
    }
}

QLabel* Bes(QWidget* eltern, const QString& text, const QString& name, const QFont& schrift,
            int l, int t, int b = 0, int h = 0, Qt::Alignment ausr = Qt::AlignLeft | Qt::AlignTop)
{
    auto* lbl = new QLabel(text, eltern);
    lbl->setObjectName(name);
    lbl->setFont(schrift);
    lbl->setAlignment(ausr);
    if (b > 0)
        lbl->setGeometry(TwiRec(l, t, b, h));
    else {
        lbl->move(Pix(l), Pix(t));
        lbl->adjustSize();
    }
    return lbl;
}

// The seven-segment substitute is wider than the display font the layout
// was drawn for; it is narrowed until the widest text fits its display.
QFont PasSch(QFont schrift, const QString& muster, int breite)
{
    const int lan = QFontMetrics(schrift).horizontalAdvance(muster);
    if (lan > breite)
        schrift.setStretch(std::max(1, 100 * breite / lan));
    return schrift;
}

// Opaque label in a background colour.
void Hin(QLabel* lbl, const QColor& farbe)
{
    lbl->setAutoFillBackground(true);
    FenFar(lbl, QPalette::Window, farbe);
}

Lin* LinAuf(QWidget* eltern, int l, int t, int b, int h)
{
    auto* lin = new Lin(eltern);
    lin->setGeometry(TwiRec(l, t, b, h));
    return lin;
}

}  // namespace

frmKanalSteu::frmKanalSteu(ProUmg& umg, ModBus& bus, QWidget* parent)
    : QMainWindow(parent), umg_(umg), bus_(bus)
{
    setWindowTitle(QStringLiteral("Kanalsteuerung"));
    Aufbau();
}

frmKanalSteu::~frmKanalSteu() = default;

// ---------------------------------------------------------------- layout

void frmKanalSteu::Aufbau()
{
    auto* flae = new QWidget(this);
    flae->setObjectName(QStringLiteral("KanSteFla"));
    flae->setFixedSize(Pix(11160), Pix(6390));
    flae->setAutoFillBackground(true);
    FenFar(flae, QPalette::Window, FarHelGra);
    flae->setFont(Arial(8.25));
    setCentralWidget(flae);

    for (int16_t g = 0; g < 4; ++g)
        GruAuf(g);
    RecSpaAuf();
    MenAuf();
    TabAuf();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void frmKanalSteu::GruAuf(int16_t gruppe)
{
    QWidget* flae = centralWidget();
    const GruLag& lag = GruLagTab[gruppe];
    const QColor farbe = lag.eingang ? FarGel : FarHelGru;
    static const char* const praefix[4] = {"E0.", "E1.", "A0.", "A1."};
    static const char* const anzName[4] = {"shaKanE0", "shaKanE1", "shaKanA0", "shaKanA1"};
    static const char* const kliName[4] = {"lblKanE0", "lblKanE1", "lblKanA0", "lblKanA1"};
    static const char* const txtName[4] = {"txtEinKan0", "txtEinKan1", "txtAusKan0", "txtAusKan1"};

    auto* ran = new RecFor(farbe, 3, flae);
    ran->setObjectName(QStringLiteral("shaRan_%1").arg(gruppe));
    ran->setGeometry(TwiRec(lag.ranL, lag.ranT, RanBre, RanHoe));
    shaRan[gruppe] = ran;

    QLabel* tit = Bes(flae, QString::fromUtf8(lag.titel), QString::fromLatin1(lag.titName), Arial(9.75, true),
                      lag.titL, lag.titT);
    Hin(tit, farbe);

    // A line under the heading and one down the left side of the rows.
    const int linT = lag.titT + 330;
    const int linL = lag.bitX - 45;
    const int zeiEnd = lag.top0 + 7 * ZeiAbs + AnzHoe;
    LinAuf(flae, linL, linT, lag.ranL + RanBre - 105 - linL, LinDic);
    LinAuf(flae, linL, linT, LinDic, zeiEnd - linT);

    std::array<KreAnz*, 8>& anz = AnzArr(static_cast<Kanal>(gruppe));
    std::array<KliFla*, 8>& kli = gruppe == 0 ? lblKanE0 : gruppe == 1 ? lblKanE1 : gruppe == 2 ? lblKanA0 : lblKanA1;
    std::array<QLineEdit*, 8>& txt = gruppe == 0   ? txtEinKan0
                                     : gruppe == 1 ? txtEinKan1
                                     : gruppe == 2 ? txtAusKan0
                                                   : txtAusKan1;
    for (int16_t i = 0; i < 8; ++i) {
        const int top = lag.top0 + i * ZeiAbs;
        const int mit = top + AnzHoe / 2;  // middle of the row

        QLabel* bit = Bes(flae, QString::fromLatin1(praefix[gruppe]) + QString::number(i),
                          QStringLiteral("lblSP_%1").arg(8 * gruppe + i), Arial(8.25, true), lag.bitX,
                          mit - BitHoe / 2, BitBre, BitHoe, Qt::AlignCenter);
        Hin(bit, farbe);
        lblSP[static_cast<size_t>(8 * gruppe + i)] = bit;

        auto* kre = new KreAnz(flae);
        kre->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(anzName[gruppe])).arg(i));
        kre->setGeometry(TwiRec(lag.anzX, top, AnzBre, AnzHoe));
        kre->setGrund(farbe);  // the inside of the group frame
        anz[static_cast<size_t>(i)] = kre;

        // Over the circle, which sits in the middle of the indicator box.
        auto* fla = new KliFla(flae);
        fla->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(kliName[gruppe])).arg(i));
        fla->setGeometry(TwiRec(lag.anzX, mit - AnzBre / 2, AnzBre, AnzBre));
        fla->raise();
        kli[static_cast<size_t>(i)] = fla;
        connect(fla, &KliFla::geklickt, this, [this, gruppe, i] {
            switch (gruppe) {
            case 0: lblKanE0_Click(i); break;
            case 1: lblKanE1_Click(i); break;
            case 2: lblKanA0_Click(i); break;
            default: lblKanA1_Click(i); break;
            }
        });

        auto* feld = new QLineEdit(flae);
        feld->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(txtName[gruppe])).arg(i));
        feld->setGeometry(TwiRec(lag.txtX, mit - TxtHoe / 2, TxtBre, TxtHoe));
        feld->setMaxLength(std::numeric_limits<int>::max());  // no limit of its own
        feld->installEventFilter(this);
        txt[static_cast<size_t>(i)] = feld;
    }
}

// The right column: data box, operating box, program box.
void frmKanalSteu::RecSpaAuf()
{
    QWidget* flae = centralWidget();
    constexpr int x0 = 7560, bre = 3495;
    const QFont fett975 = Arial(9.75, true);
    const QFont fett12 = Arial(12, true);

    const int kasten[3][2] = {{120, 1800}, {1920, 4560}, {4680, 6240}};
    static const char* const kasName[3] = {"shaDatWer", "shaBet", "shaPro"};
    for (int k = 0; k < 3; ++k) {
        auto* r = new RecFor(FarHelCya, 3, flae);
        r->setObjectName(QString::fromLatin1(kasName[k]));
        r->setGeometry(TwiRec(x0, kasten[k][0], bre, kasten[k][1] - kasten[k][0]));
    }

    // Data box
    Bes(flae, QStringLiteral("Datenwerte"), QStringLiteral("lblDatWer_0"), fett975, x0, 120, bre, 255, Qt::AlignCenter);
    Bes(flae, QStringLiteral("E1          E0            A1         A0"), QStringLiteral("lblDatWer_1"), fett975, x0,
        360, bre, 255, Qt::AlignCenter);
    LinAuf(flae, x0, 1260, bre, LinDic);
    struct AnzLag {
        QLabel** hex;
        QLabel** dez;
        const char* name;
        int hexL, dezL;
    };
    const AnzLag anzLag[4] = {{&lblAnzKanE1, &lblAnzKanE1D, "lblAnzKanE1", 7560, 7680},
                              {&lblAnzKanE0, &lblAnzKanE0D, "lblAnzKanE0", 8400, 8520},
                              {&lblAnzKanA1, &lblAnzKanA1D, "lblAnzKanA1", 9360, 9480},
                              {&lblAnzKanA0, &lblAnzKanA0D, "lblAnzKanA0", 10200, 10320}};
    const QFont hexSch = PasSch(Quartz(36, true), QStringLiteral("88"), Pix(855) - 2);
    const QFont dezSch = PasSch(Quartz(15.75, true), QStringLiteral(" 888"), Pix(615) - 2);
    for (const AnzLag& a : anzLag) {
        const QString name = QString::fromLatin1(a.name);
        *a.hex = Bes(flae, QStringLiteral("00"), name, hexSch, a.hexL, 480, 855, 855, Qt::AlignCenter);
        *a.dez = Bes(flae, QStringLiteral("0"), name + QLatin1Char('D'), dezSch, a.dezL, 1320, 615, 375,
                     Qt::AlignRight | Qt::AlignVCenter);
        Hin(*a.dez, FarHelCya);
    }

    // Operating box, input half then output half
    auto knopf = [flae](const QString& text, const char* name, const QFont& schrift, int l, int t, int b) {
        auto* k = new QPushButton(text, flae);
        k->setObjectName(QString::fromUtf8(name));
        k->setFont(schrift);
        k->setGeometry(TwiRec(l, t, b, 375));
        return k;
    };
    auto seite = [&](bool ein, int t) {
        // t is the top of the heading; the rows follow at fixed offsets.
        Bes(flae, ein ? QStringLiteral("Eingangskanäle") : QStringLiteral("Ausgangskanäle"),
            ein ? QStringLiteral("lblEinKan") : QStringLiteral("lblAusKan"), fett12, 7680, t);
        auto* che = new QCheckBox(QStringLiteral("Automatik"), flae);
        che->setObjectName(ein ? QStringLiteral("cheEinAut") : QStringLiteral("cheAusAut"));
        che->setGeometry(TwiRec(7680, t + 280, 1335, 495));
        Bes(flae, QStringLiteral("Zeitinterval"), ein ? QStringLiteral("lblZeiEin") : QStringLiteral("lblZeiAus"),
            Arial(8.25), 9480, ein ? 2160 : 3480);
        auto* scr = new QScrollBar(Qt::Horizontal, flae);
        scr->setObjectName(ein ? QStringLiteral("scrTimEin") : QStringLiteral("scrTimAus"));
        scr->setGeometry(TwiRec(9480, ein ? 2400 : 3720, 1455, 255));
        scr->setRange(1, 6000);
        scr->setSingleStep(50);
        scr->setPageStep(100);
        scr->setValue(1);
        scr->setFocusPolicy(Qt::StrongFocus);
        const int knoT = ein ? 2760 : 4080;
        QPushButton* han = knopf(TexHan, ein ? "comEinHan" : "comAusHan", fett975, 7680, knoT, 1455);
        QPushButton* loe = knopf(QStringLiteral("Löschen"), ein ? "comKanEinLös" : "comkanAusLös", fett975, 9480,
                                 knoT, 1455);
        auto* tim = new QTimer(this);
        tim->setObjectName(ein ? QStringLiteral("timKanEin") : QStringLiteral("timKanAus"));
        tim->setTimerType(Qt::PreciseTimer);
        tim->setInterval(1);
        new TakWec(tim);
        if (ein) {
            cheEinAut = che, scrTimEin = scr, comEinHan = han, comKanEinLös = loe, timKanEin = tim;
        } else {
            cheAusAut = che, scrTimAus = scr, comAusHan = han, comkanAusLös = loe, timKanAus = tim;
        }
    };
    seite(true, 2000);
    LinAuf(flae, x0, 3240, bre, LinDic);
    seite(false, 3320);
    FenFar(comAusHan, QPalette::Button, Qt::white);

    // Setting a value from code must run the click handling like a user
    // click; stateChanged covers both. The user only toggles 0 and 1, the
    // greyed state comes from settings alone.
    connect(cheEinAut, &QCheckBox::stateChanged, this, [this](int zus) {
        if (zus != Qt::PartiallyChecked)
            cheEinAut->setTristate(false);
        cheEinAut_Click();
    });
    connect(cheAusAut, &QCheckBox::stateChanged, this, [this](int zus) {
        if (zus != Qt::PartiallyChecked)
            cheAusAut->setTristate(false);
        cheAusAut_Click();
    });
    connect(comEinHan, &QPushButton::clicked, this, &frmKanalSteu::comEinHan_Click);
    connect(comAusHan, &QPushButton::clicked, this, &frmKanalSteu::comAusHan_Click);
    connect(comKanEinLös, &QPushButton::clicked, this, &frmKanalSteu::comKanEinLös_Click);
    connect(comkanAusLös, &QPushButton::clicked, this, &frmKanalSteu::comkanAusLös_Click);
    connect(timKanEin, &QTimer::timeout, this, &frmKanalSteu::timKanEin_Timer);
    connect(timKanAus, &QTimer::timeout, this, &frmKanalSteu::timKanAus_Timer);

    // Program box
    const QFont fett9 = Arial(9, true);
    Bes(flae, QStringLiteral("Programmbetrieb"), QStringLiteral("lblProBet"), fett12, 7680, 4800, 3255, 375,
        Qt::AlignHCenter | Qt::AlignTop);
    cmdProEdi = knopf(QStringLiteral("Programm editieren"), "cmdProEdi", fett9, 7680, 5280, 3255);
    cmdProSch = knopf(QStringLiteral("Schrittbetrieb"), "cmdProSch", fett9, 7680, 5760, 1335);
    cmdProSta = knopf(QStringLiteral("Programm starten"), "cmdProSta", fett9, 9120, 5760, 1815);
}

void frmKanalSteu::MenAuf()
{
    auto menue = [this](const QString& titel, const char* name) {
        QMenu* m = menuBar()->addMenu(titel);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto eintrag = [](QMenu* m, const QString& text, const char* name) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Dat = menue(QStringLiteral("&Datei"), "Dat");
    Sch = eintrag(Dat, QStringLiteral("&Schließen"), "Sch");
    EinSte = menue(QStringLiteral("&Einstellungen"), "EinSte");
    MenAdrParSch = eintrag(EinSte, QStringLiteral("&Adresse der parallelen Schnittstelle"), "MenAdrParSch");
    MenProEin = eintrag(EinSte, QStringLiteral("&Programmeinstellungen"), "MenProEin");
    MenKanBel = eintrag(EinSte, QStringLiteral("&Kanalbelegung"), "MenKanBel");
    MenInf = menue(QStringLiteral("&Information"), "MenInf");
    MenHilPro = eintrag(MenInf, QStringLiteral("&Hilfe zum Programm"), "MenHilPro");
    MenHarMod = eintrag(MenInf, QStringLiteral("H&ardware-Modul"), "MenHarMod");
    MenAutVer = eintrag(MenInf, QStringLiteral("Autoren und &Version"), "MenAutVer");
    MenQueCod = eintrag(MenInf, QStringLiteral("&Quellcode für eigene Entwicklungen"), "MenQueCod");
    connect(Sch, &QAction::triggered, this, &frmKanalSteu::Sch_Click);
}

void frmKanalSteu::TabAuf()
{
    QList<QWidget*> folge;
    for (int16_t g = 0; g < 4; ++g)
        for (QLineEdit* f : NamFel(g))
            folge.append(f);
    folge << cheEinAut << comEinHan << cheAusAut << comAusHan << comKanEinLös << comkanAusLös << scrTimEin
          << scrTimAus << cmdProEdi << cmdProSta << cmdProSch;
    for (qsizetype i = 1; i < folge.size(); ++i)
        setTabOrder(folge[i - 1], folge[i]);
}

// ------------------------------------------------------- indicator access

std::array<KreAnz*, 8>& frmKanalSteu::AnzArr(Kanal kanal)
{
    switch (kanal) {
    case Kanal::E0: return shaKanE0;
    case Kanal::E1: return shaKanE1;
    case Kanal::A0: return shaKanA0;
    default: return shaKanA1;
    }
}

const std::array<KreAnz*, 8>& frmKanalSteu::AnzArr(Kanal kanal) const
{
    return const_cast<frmKanalSteu*>(this)->AnzArr(kanal);
}

QLabel* frmKanalSteu::HexAnz(Kanal kanal) const
{
    switch (kanal) {
    case Kanal::E0: return lblAnzKanE0;
    case Kanal::E1: return lblAnzKanE1;
    case Kanal::A0: return lblAnzKanA0;
    default: return lblAnzKanA1;
    }
}

QLabel* frmKanalSteu::DezAnz(Kanal kanal) const
{
    switch (kanal) {
    case Kanal::E0: return lblAnzKanE0D;
    case Kanal::E1: return lblAnzKanE1D;
    case Kanal::A0: return lblAnzKanA0D;
    default: return lblAnzKanA1D;
    }
}

int16_t frmKanalSteu::AnzFar(Kanal kanal, int16_t bit) const
{
    if (bit < 0 || bit > 7)
        return FarWei;
    return AnzArr(kanal)[static_cast<size_t>(bit)]->farbe();
}

void frmKanalSteu::AnzFarSet(Kanal kanal, int16_t bit, int16_t farbe)
{
    if (bit < 0 || bit > 7)
        return;
    AnzArr(kanal)[static_cast<size_t>(bit)]->setFarbe(farbe);
}

// An unchanged text repaints nothing: the cycles rewrite the displays at
// every tick.
void frmKanalSteu::DezAnzSet(Kanal kanal, const QString& text)
{
    QLabel* lbl = DezAnz(kanal);
    if (lbl->text() != text)
        lbl->setText(text);
}

void frmKanalSteu::HexAnzSet(Kanal kanal, const QString& text)
{
    QLabel* lbl = HexAnz(kanal);
    if (lbl->text() != text)
        lbl->setText(text);
}

// ------------------------------------------------------ clicks and clears

void frmKanalSteu::AusKli(std::array<KreAnz*, 8>& anz, int16_t Index)
{
    if (Index < 0 || Index > 7)
        return;
    KreAnz* k = anz[static_cast<size_t>(Index)];
    if (k->farbe() == FarBla)
        k->setFarbe(FarWei);
    else if (k->farbe() == FarWei)
        k->setFarbe(FarBla);
    DatWerAnz();
}

void frmKanalSteu::EinKli(std::array<KreAnz*, 8>& anz, int16_t Index)
{
    if (Index < 0 || Index > 7)
        return;
    // What was read from the module is cleared in both input channels;
    // the user's red marks stay.
    for (size_t j = 0; j < 8; ++j) {
        if (shaKanE0[j]->farbe() == FarBla)
            shaKanE0[j]->setFarbe(FarWei);
        if (shaKanE1[j]->farbe() == FarBla)
            shaKanE1[j]->setFarbe(FarWei);
    }
    KreAnz* k = anz[static_cast<size_t>(Index)];
    if (k->farbe() == FarRot)
        k->setFarbe(FarWei);
    else if (k->farbe() == FarWei)
        k->setFarbe(FarRot);
    DatWerAnz();
}

void frmKanalSteu::lblKanA0_Click(int16_t Index) { AusKli(shaKanA0, Index); }
void frmKanalSteu::lblKanA1_Click(int16_t Index) { AusKli(shaKanA1, Index); }
void frmKanalSteu::lblKanE0_Click(int16_t Index) { EinKli(shaKanE0, Index); }
void frmKanalSteu::lblKanE1_Click(int16_t Index) { EinKli(shaKanE1, Index); }

void frmKanalSteu::comKanEinLös_Click()
{
    for (size_t j = 0; j < 8; ++j) {
        shaKanE0[j]->setFarbe(FarWei);
        shaKanE1[j]->setFarbe(FarWei);
    }
    DatWerAnz();
}

void frmKanalSteu::comkanAusLös_Click()
{
    for (size_t j = 0; j < 8; ++j) {
        shaKanA0[j]->setFarbe(FarWei);
        shaKanA1[j]->setFarbe(FarWei);
    }
    DatWerAnz();
}

void frmKanalSteu::DatWerAnz()
{
    // setText schedules the repaint of a changed display; an unchanged one
    // is left alone.
    for (Kanal k : {Kanal::E0, Kanal::E1, Kanal::A0, Kanal::A1}) {
        int wert = 0;
        const std::array<KreAnz*, 8>& anz = AnzArr(k);
        for (size_t i = 0; i < 8; ++i)
            if (anz[i]->farbe() != FarWei)
                wert += 1 << i;
        DezAnzSet(k, DezTex(wert));
        HexAnzSet(k, HexTex(wert));
    }
}

// ------------------------------------------- manual and automatic operation

namespace {

// The controls of one side of the operating box; both sides work alike.
struct Sei {
    QCheckBox* che;
    QPushButton* han;
    QPushButton* loe;
    QScrollBar* scr;
    QTimer* tim;
};

Sei EinSei(const frmKanalSteu& k) { return {k.cheEinAut, k.comEinHan, k.comKanEinLös, k.scrTimEin, k.timKanEin}; }
Sei AusSei(const frmKanalSteu& k) { return {k.cheAusAut, k.comAusHan, k.comkanAusLös, k.scrTimAus, k.timKanAus}; }

void CheKli(const Sei& s) { s.han->setText(CheWer(s.che) == 1 ? TexSta : TexHan); }

void StaSto(const Sei& s)
{
    const bool start = s.han->text() == TexSta;
    s.han->setText(start ? TexSto : TexSta);
    TimSet(s.tim, start);
    s.che->setEnabled(!start);
    s.loe->setEnabled(!start);
}

// "Start" or "Stop": interval from the scroll bar, then start or stop.
// False for "Handbetrieb", where the caller runs one cycle.
bool HanKli(const Sei& s)
{
    const QString kap = s.han->text();
    if (kap != TexSta && kap != TexSto)
        return false;
    s.tim->setInterval(s.scr->value());
    StaSto(s);
    return true;
}

// A running side is stopped before a restored value is applied.
bool CheSet(const Sei& s, int16_t wert)
{
    if (wert < 0 || wert > 2)
        return false;
    if (s.han->text() == TexSto)
        StaSto(s);
    s.che->setCheckState(CheZus(wert));
    return true;
}

bool ScrSet(const Sei& s, int16_t wert)
{
    if (wert < 1 || wert > 6000)
        return false;
    if (s.han->text() == TexSto)
        StaSto(s);
    s.scr->setValue(wert);
    return true;
}

}  // namespace

void frmKanalSteu::cheEinAut_Click() { CheKli(EinSei(*this)); }
void frmKanalSteu::cheAusAut_Click() { CheKli(AusSei(*this)); }

void frmKanalSteu::comEinHan_Click()
{
    if (!HanKli(EinSei(*this)))
        EinKanAkt(bus_, *this);
}

void frmKanalSteu::comAusHan_Click()
{
    if (!HanKli(AusSei(*this)))
        AusKanAkt(bus_, *this);
}

void frmKanalSteu::timKanEin_Timer() { EinKanAkt(bus_, *this); }
void frmKanalSteu::timKanAus_Timer() { AusKanAkt(bus_, *this); }

void frmKanalSteu::EinStaSto() { StaSto(EinSei(*this)); }
void frmKanalSteu::AusStaSto() { StaSto(AusSei(*this)); }

int16_t frmKanalSteu::cheEinAutWer() const { return CheWer(cheEinAut); }
int16_t frmKanalSteu::cheAusAutWer() const { return CheWer(cheAusAut); }
bool frmKanalSteu::cheEinAutSet(int16_t wert) { return CheSet(EinSei(*this), wert); }
bool frmKanalSteu::cheAusAutSet(int16_t wert) { return CheSet(AusSei(*this), wert); }
bool frmKanalSteu::scrTimEinSet(int16_t wert) { return ScrSet(EinSei(*this), wert); }
bool frmKanalSteu::scrTimAusSet(int16_t wert) { return ScrSet(AusSei(*this), wert); }

// ------------------------------------------------------------ name fields

const std::array<QLineEdit*, 8>& frmKanalSteu::NamFel(int16_t gruppe) const
{
    switch (gruppe) {
    case 0: return txtEinKan0;
    case 1: return txtEinKan1;
    case 2: return txtAusKan0;
    default: return txtAusKan1;
    }
}

bool frmKanalSteu::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* tas = static_cast<QKeyEvent*>(ev);
        // Tab moves the focus before any field sees it.
        if (tas->key() != Qt::Key_Tab && tas->key() != Qt::Key_Backtab) {
            for (int16_t g = 0; g < 4; ++g) {
                const std::array<QLineEdit*, 8>& fel = NamFel(g);
                for (int16_t i = 0; i < 8; ++i) {
                    if (fel[static_cast<size_t>(i)] == obj) {
                        txtKan_KeyDown(g, i, TasCod(tas->key()), UmsCod(tas->modifiers()));
                        return false;  // the key still takes its normal effect
                    }
                }
            }
        }
    }
    return QMainWindow::eventFilter(obj, ev);
}

void frmKanalSteu::txtKan_KeyDown(int16_t gruppe, int16_t Index, int16_t KeyCode, int16_t Shift)
{
    Q_UNUSED(Shift);
    if (gruppe < 0 || gruppe > 3 || Index < 0 || Index > 7)
        return;
    umg_.var.TexZei = NamFel(gruppe)[static_cast<size_t>(Index)]->text();
    TexZuLan();
    if (KeyCode == TasEnt) {
        umg_.var.LauVarI = gruppe;
        umg_.var.LauVarJ = Index;
        FokWei();
    }
}

void frmKanalSteu::TexZuLan()
{
    ProVar& v = umg_.var;
    if (v.TexZei.size() <= TexMaxLan)
        return;
    const QString zw = QStringLiteral("\r\n\r\n");
    v.MelTex = QStringLiteral("Text:") + zw + v.TexZei + zw + QStringLiteral(" ist zu lang!");
    v.MelSti = QStringLiteral("0");
    v.MelTit = QStringLiteral("Hinweis");
    if (umg_.mel)
        umg_.Mel(this);
}

// A field takes the focus only while it can: enabled and shown.
bool frmKanalSteu::FokSet(int16_t gruppe, int16_t Index)
{
    if (gruppe < 0 || gruppe > 3 || Index < 0 || Index > 7)
        return false;
    QLineEdit* f = NamFel(gruppe)[static_cast<size_t>(Index)];
    if (!f->isEnabled() || !f->isVisible())
        return false;
    f->setFocus(Qt::OtherFocusReason);
    return true;
}

void frmKanalSteu::FokWei()
{
    const int16_t g = umg_.var.LauVarI;
    const int16_t j = umg_.var.LauVarJ;
    if (g < 0 || g > 3)
        return;
    if (FokSet(g, static_cast<int16_t>(j + 1)))
        return;
    // At bit 7 the next group follows; after A1 the focus stays.
    if (g < 3)
        FokSet(static_cast<int16_t>(g + 1), 0);
}

// ---------------------------------------------------------------- quitting

void frmKanalSteu::Sch_Click()
{
    ProVar& v = umg_.var;
    v.MelSti = QStringLiteral("4");
    v.MelTit = QStringLiteral("Bestätigung");
    if (!umg_.mel)
        return;
    const int16_t antwort = umg_.mel->zeigen(this, QStringLiteral("       Programm wirklich beenden"),
                                             static_cast<int16_t>(v.MelSti.toInt()), v.MelTit);
    if (antwort == MelAntJa)
        close();
}

void frmKanalSteu::closeEvent(QCloseEvent* ev)
{
    TimSet(timKanEin, false);
    TimSet(timKanAus, false);
    QMainWindow::closeEvent(ev);
}
