// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/frmKanalSteu.h"

#include "channels/KanWid.h"
#include "channels/TasCod.h"
#include "channels/KanZug.h"
#include "channels/NamZug.h"
#include "channels/ZeiScr.h"
#include "modell/KanMod.h"
#include "shared/Farben.h"
#include "shared/FenHil.h"
#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "shared/Twips.h"
#include "shared/ZugSti.h"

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
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace {

constexpr int16_t TasEnt = 13;  // key code of Enter
constexpr int16_t TexMaxLan = 48;

// Where the controls of one channel group lie, in twips, and their names.
// Rows are in the order of the channels E0, E1, A0, A1.
struct GruLag {
    int ranL, ranT;          // frame
    const char* titel;       // heading
    const char* titName;
    int titL, titT;
    int bitX, anzX, txtX;    // bit label, indicator, name field
    int top0;                // indicator top of row 0
    const char* praefix;     // bit label captions "E0.0" ..
    const char* anzName;     // indicators
    const char* kliName;     // click areas
    const char* txtName;     // name fields
    const char* hexName;     // byte displays; the decimal one adds "D"
    int hexL, dezL;
};

constexpr GruLag GruLagTab[4] = {
    {105, 105, "Eingangskanal 0", "lblEinKan0", 630, 150, 210, 735, 1050, 555, "E0.", "shaKanE0", "lblKanE0",
     "txtEinKan0", "lblAnzKanE0", 8400, 8520},
    {120, 3240, "Eingangskanal 1", "lblEinKan1", 645, 3285, 225, 750, 1065, 3690, "E1.", "shaKanE1", "lblKanE1",
     "txtEinKan1", "lblAnzKanE1", 7560, 7680},
    {3840, 120, "Ausgangskanal 0", "lblAusKan0", 4365, 165, 3945, 4470, 4785, 570, "A0.", "shaKanA0", "lblKanA0",
     "txtAusKan0", "lblAnzKanA0", 10200, 10320},
    {3840, 3240, "Ausgangskanal 1", "lblAusKan1", 4365, 3285, 3945, 4470, 4785, 3690, "A1.", "shaKanA1", "lblKanA1",
     "txtAusKan1", "lblAnzKanA1", 9360, 9480},
};

// The two halves of the operating box: inputs, outputs.
struct SeiLag {
    const char* titel;
    const char* titName;
    int titT;  // heading; the check box lies 280 below it
    const char* cheName;
    const char* zeiName;  // label "Zeitinterval"
    int zeiT;
    const char* scrName;
    int scrT;
    const char* hanName;
    const char* loeName;
    int knoT;  // both buttons
};

constexpr SeiLag SeiLagTab[2] = {
    {"Eingangskanäle", "lblEinKan", 2000, "cheEinAut", "lblZeiEin", 2160, "scrTimEin", 2400, "comEinHan",
     "comKanEinLös", 2760},
    {"Ausgangskanäle", "lblAusKan", 3320, "cheAusAut", "lblZeiAus", 3480, "scrTimAus", 3720, "comAusHan",
     "comkanAusLös", 4080},
};

constexpr int RanBre = 3585, RanHoe = 3060;   // group frame
constexpr int ZeiAbs = 315;                   // row pitch
constexpr int AnzBre = 195, AnzHoe = 300;     // indicator box
constexpr int BitBre = 435, BitHoe = 225;     // bit label
constexpr int TxtBre = 2500, TxtHoe = 315;    // name field
constexpr int LinDic = 15;                    // thin line: one pixel
constexpr int SpaX = 7560, SpaBre = 3495;     // right column

QString Nam(const char* n) { return QString::fromUtf8(n); }
QString Nam(const char* n, int i) { return QStringLiteral("%1_%2").arg(QString::fromUtf8(n)).arg(i); }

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

QLabel* Bes(QWidget* eltern, const QString& text, const QString& name, const QFont& schrift, int l, int t, int b = 0,
            int h = 0, Qt::Alignment ausr = Qt::AlignLeft | Qt::AlignTop)
{
    return FenBes(eltern, name, text, l, t, b, h, schrift, ausr);
}

// A thin black line from (l, t), b wide and h high, in twips.
void LinAuf(QWidget* eltern, int l, int t, int b, int h)
{
    FenLin(eltern, QString(), l, t, l + b - LinDic, t + h - LinDic, 1, Qt::black);
}

QPushButton* Kno(QWidget* eltern, const QString& text, const QString& name, const QFont& schrift, int l, int t, int b)
{
    return FenKno(eltern, name, text, l, t, b, 375, schrift);
}

// The indicator boxes of the four groups, and over each the square round
// the circle's middle that takes its clicks.
std::array<AnzFel::Platz, AnzFel::Anzahl> AnzPlaetze()
{
    std::array<AnzFel::Platz, AnzFel::Anzahl> p;
    for (int g = 0; g < 4; ++g) {
        const GruLag& lag = GruLagTab[g];
        for (int i = 0; i < 8; ++i) {
            const int top = lag.top0 + i * ZeiAbs;
            const int mit = top + AnzHoe / 2;
            AnzFel::Platz& z = p[static_cast<size_t>(8 * g + i)];
            z.box = TwiRechteck(lag.anzX, top, AnzBre, AnzHoe);
            z.kli = TwiRechteck(lag.anzX, mit - AnzBre / 2, AnzBre, AnzBre);
            z.grund = g < 2 ? FarGel : FarHelGru;  // the inside of the group frame
            z.name = Nam(lag.anzName, i);
            z.kliName = Nam(lag.kliName, i);
        }
    }
    return p;
}

size_t SeiIdx(Seite s) { return s == Seite::Ein ? 0 : 1; }

}  // namespace

frmKanalSteu::frmKanalSteu(ProUmg& umg, KanMod& mod, QWidget* parent)
    : QMainWindow(parent), umg_(umg), mod_(mod)
{
    setWindowTitle(QStringLiteral("Kanalsteuerung"));
    Aufbau();
    verbinden();
    KanZugAuf(*this, mod_);
}

frmKanalSteu::~frmKanalSteu()
{
    // The automatic operation belongs to the window that shows it.
    mod_.ein().stoppen();
    mod_.aus().stoppen();
}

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
    anz_ = new AnzFel(AnzPlaetze(), flae);
    anz_->setObjectName(QStringLiteral("AnzFel"));
    RecSpaAuf();
    MenAuf();
    TabAuf();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// One channel group: frame, heading, the eight rows, and its byte displays
// in the data box.
void frmKanalSteu::GruAuf(int16_t gruppe)
{
    QWidget* flae = centralWidget();
    const GruLag& lag = GruLagTab[gruppe];
    const QColor farbe = gruppe < 2 ? FarGel : FarHelGru;
    Gru& gru = gru_[size_t(gruppe)];

    gru.ran = new Rechteck(farbe, 3, flae);
    gru.ran->setObjectName(Nam("shaRan", gruppe));
    gru.ran->setGeometry(TwiRechteck(lag.ranL, lag.ranT, RanBre, RanHoe));
    ZugZieSet(gru.ran);

    QLabel* tit = Bes(flae, Nam(lag.titel), Nam(lag.titName), Arial(9.75, true), lag.titL, lag.titT);
    FenHin(tit, farbe);

    // A line under the heading and one down the left side of the rows.
    const int linT = lag.titT + 330;
    const int linL = lag.bitX - 45;
    const int zeiEnd = lag.top0 + 7 * ZeiAbs + AnzHoe;
    LinAuf(flae, linL, linT, lag.ranL + RanBre - 105 - linL, LinDic);
    LinAuf(flae, linL, linT, LinDic, zeiEnd - linT);

    for (int16_t i = 0; i < 8; ++i) {
        const int top = lag.top0 + i * ZeiAbs;
        const int mit = top + AnzHoe / 2;  // middle of the row
        const auto j = static_cast<size_t>(i);

        QLabel* bit = Bes(flae, Nam(lag.praefix) + QString::number(i), Nam("lblSP", 8 * gruppe + i),
                          Arial(8.25, true), lag.bitX, mit - BitHoe / 2, BitBre, BitHoe, Qt::AlignCenter);
        FenHin(bit, farbe);
        lblSP_[static_cast<size_t>(8 * gruppe + i)] = bit;

        auto* feld = new QLineEdit(flae);
        feld->setObjectName(Nam(lag.txtName, i));
        NamZugSet(feld, &mod_, gruppe, i);
        feld->setGeometry(TwiRechteck(lag.txtX, mit - TxtHoe / 2, TxtBre, TxtHoe));
        feld->setMaxLength(std::numeric_limits<int>::max());  // no limit of its own
        feld->installEventFilter(this);
        gru.txt[j] = feld;
    }

    // The hexadecimal boxes reach up under the column header and down over
    // the line at 1260, and neighbours touch: each value is drawn inside the
    // room between header and line, with a margin that keeps it apart from
    // the next value by more than its two digits are apart.
    constexpr int AnzAbs = 3;  // gap to header, line and box edge, pixels
    const QMargins hexRan(8, Pix(360 + 255) - Pix(480) + AnzAbs, 8, Pix(480 + 855) - Pix(1260) + AnzAbs);
    const QMargins dezRan(0, AnzAbs, AnzAbs, AnzAbs);
    const QSize hexPla = TwiRechteck(0, 0, 855, 855).size().shrunkBy(hexRan);
    const QSize dezPla = TwiRechteck(0, 0, 615, 375).size().shrunkBy(dezRan);
    const QFont hexSch = AnzSch(Quartz(36, true), QStringLiteral("88"), hexPla.width(), hexPla.height());
    const QFont dezSch = AnzSch(Quartz(15.75, true), QStringLiteral("888"), dezPla.width(), dezPla.height());
    gru.hex = Bes(flae, QStringLiteral("00"), Nam(lag.hexName), hexSch, lag.hexL, 480, 855, 855, Qt::AlignCenter);
    gru.hex->setContentsMargins(hexRan);
    gru.dez = Bes(flae, QStringLiteral("0"), Nam(lag.hexName) + QLatin1Char('D'), dezSch, lag.dezL, 1320, 615, 375,
                  Qt::AlignRight | Qt::AlignVCenter);
    gru.dez->setContentsMargins(dezRan);
    FenHin(gru.dez, FarHelCya);
}

// The right column: data box, operating box, program box.
void frmKanalSteu::RecSpaAuf()
{
    QWidget* flae = centralWidget();
    const QFont fett975 = Arial(9.75, true);
    const QFont fett12 = Arial(12, true);

    const int kasten[3][2] = {{120, 1800}, {1920, 4560}, {4680, 6240}};
    static const char* const kasName[3] = {"shaDatWer", "shaBet", "shaPro"};
    for (int k = 0; k < 3; ++k) {
        auto* r = new Rechteck(FarHelCya, 3, flae);
        r->setObjectName(Nam(kasName[k]));
        r->setGeometry(TwiRechteck(SpaX, kasten[k][0], SpaBre, kasten[k][1] - kasten[k][0]));
        r->lower();
        ZugZieSet(r);
    }

    // Data box; the byte displays belong to the groups.
    Bes(flae, QStringLiteral("Datenwerte"), QStringLiteral("lblDatWer_0"), fett975, SpaX, 120, SpaBre, 255,
        Qt::AlignCenter);
    Bes(flae, QStringLiteral("E1          E0            A1         A0"), QStringLiteral("lblDatWer_1"), fett975, SpaX,
        360, SpaBre, 255, Qt::AlignCenter);
    LinAuf(flae, SpaX, 1260, SpaBre, LinDic);

    // Operating box, input half then output half
    SeiAuf(0);
    LinAuf(flae, SpaX, 3240, SpaBre, LinDic);
    SeiAuf(1);
    FenFar(sei_[1].han, QPalette::Button, Qt::white);

    // Program box
    const QFont fett9 = Arial(9, true);
    Bes(flae, QStringLiteral("Programmbetrieb"), QStringLiteral("lblProBet"), fett12, 7680, 4800, 3255, 375,
        Qt::AlignHCenter | Qt::AlignTop);
    cmdProEdi_ = Kno(flae, QStringLiteral("Programm editieren"), QStringLiteral("cmdProEdi"), fett9, 7680, 5280, 3255);
    cmdProSch_ = Kno(flae, QStringLiteral("Schrittbetrieb"), QStringLiteral("cmdProSch"), fett9, 7680, 5760, 1335);
    cmdProSta_ = Kno(flae, QStringLiteral("Programm starten"), QStringLiteral("cmdProSta"), fett9, 9120, 5760, 1815);
}

void frmKanalSteu::SeiAuf(int16_t seite)
{
    QWidget* flae = centralWidget();
    const SeiLag& lag = SeiLagTab[seite];
    Sei& s = sei_[size_t(seite)];
    const QFont fett975 = Arial(9.75, true);

    Bes(flae, Nam(lag.titel), Nam(lag.titName), Arial(12, true), 7680, lag.titT);
    s.che = new QCheckBox(QStringLiteral("Automatik"), flae);
    s.che->setObjectName(Nam(lag.cheName));
    s.che->setGeometry(TwiRechteck(7680, lag.titT + 280, 1335, 495));
    QLabel* zei = Bes(flae, QStringLiteral("Zeitinterval"), Nam(lag.zeiName), Arial(8.25), 9480, lag.zeiT);
    s.scr = new ZeiScr(flae);
    zei->setBuddy(s.scr);  // the label names its bar
    s.scr->setObjectName(Nam(lag.scrName));
    s.scr->setGeometry(TwiRechteck(9480, lag.scrT, 1455, 255));
    s.scr->setRange(1, 6000);
    s.scr->setSingleStep(50);
    s.scr->setPageStep(100);
    s.scr->setValue(1);
    s.han = Kno(flae, QStringLiteral("Handbetrieb"), Nam(lag.hanName), fett975, 7680, lag.knoT, 1455);
    s.loe = Kno(flae, QStringLiteral("Löschen"), Nam(lag.loeName), fett975, 9480, lag.knoT, 1455);
}

void frmKanalSteu::MenAuf()
{
    auto menue = [this](const QString& titel, const char* name) {
        QMenu* m = menuBar()->addMenu(titel);
        m->setObjectName(Nam(name));
        return m;
    };
    auto eintrag = [](QMenu* m, const QString& text, const char* name) {
        QAction* a = m->addAction(text);
        a->setObjectName(Nam(name));
        return a;
    };
    Dat_ = menue(QStringLiteral("&Datei"), "Dat");
    Sch_ = eintrag(Dat_, QStringLiteral("&Schließen"), "Sch");
    EinSte_ = menue(QStringLiteral("&Einstellungen"), "EinSte");
    MenAdrParSch_ = eintrag(EinSte_, QStringLiteral("&Adresse der parallelen Schnittstelle"), "MenAdrParSch");
    MenProEin_ = eintrag(EinSte_, QStringLiteral("&Programmeinstellungen"), "MenProEin");
    MenKanBel_ = eintrag(EinSte_, QStringLiteral("&Kanalbelegung"), "MenKanBel");
    MenInf_ = menue(QStringLiteral("&Information"), "MenInf");
    MenHilPro_ = eintrag(MenInf_, QStringLiteral("&Hilfe zum Programm"), "MenHilPro");
    MenHarMod_ = eintrag(MenInf_, QStringLiteral("H&ardware-Modul"), "MenHarMod");
    MenAutVer_ = eintrag(MenInf_, QStringLiteral("Autoren und &Version"), "MenAutVer");
    MenQueCod_ = eintrag(MenInf_, QStringLiteral("&Quellcode für eigene Entwicklungen"), "MenQueCod");
    // F1 opens the program help; the menu entry itself stays as it is.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName(QStringLiteral("tasHilPro"));
    connect(f1, &QShortcut::activated, MenHilPro_, &QAction::trigger);
}

void frmKanalSteu::TabAuf()
{
    QList<QWidget*> folge;
    for (const Gru& g : gru_)
        for (QLineEdit* f : g.txt)
            folge.append(f);
    folge << cheEinAut() << comEinHan() << cheAusAut() << comAusHan() << comKanEinLös() << comkanAusLös()
          << scrTimEin() << scrTimAus() << cmdProEdi_ << cmdProSta_ << cmdProSch_;
    for (qsizetype i = 1; i < folge.size(); ++i)
        setTabOrder(folge[i - 1], folge[i]);
}

// ---------------------------------------------- between view and model

void frmKanalSteu::verbinden()
{
    connect(anz_, &AnzFel::geklickt, this, [this](int n) {
        const auto k = static_cast<Kanal>(n / 8);
        const auto bit = static_cast<int16_t>(n % 8);
        if (k == Kanal::E0 || k == Kanal::E1)
            mod_.einBitKli(k, bit);
        else
            mod_.ausBitKli(k, bit);
    });
    for (int16_t g = 0; g < 4; ++g) {
        const auto k = static_cast<Kanal>(g);
        for (int16_t i = 0; i < 8; ++i) {
            QLineEdit* feld = gru_[size_t(g)].txt[size_t(i)];
            connect(feld, &QLineEdit::textChanged, this, [this, k, i](const QString& t) { mod_.nameSet(k, i, t); });
        }
    }
    for (const Seite s : {Seite::Ein, Seite::Aus}) {
        const Sei& w = sei_[SeiIdx(s)];
        // Setting a value from code runs the click handling like a user
        // click; stateChanged covers both. The user only toggles 0 and 1,
        // the greyed state comes from settings alone.
        const auto geaendert = [this, s](int zus) {
            if (zus != Qt::PartiallyChecked)
                sei_[SeiIdx(s)].che->setTristate(false);
            CheKli(s);
        };
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
        connect(w.che, &QCheckBox::checkStateChanged, this,
                [geaendert](Qt::CheckState zus) { geaendert(static_cast<int>(zus)); });
#else
        connect(w.che, &QCheckBox::stateChanged, this, geaendert);
#endif
        connect(w.scr, &QScrollBar::valueChanged, this,
                [this, s](int v) { mod_.seite(s).intervallWaehlen(static_cast<int16_t>(v)); });
        connect(w.han, &QPushButton::clicked, this, [this, s] { mod_.seite(s).knopf(); });
        connect(&mod_.seite(s), &BetSei::zustandGeaendert, this, [this, s] { SeiZei(s); });
        SeiZei(s);
    }
    connect(comKanEinLös(), &QPushButton::clicked, this, &frmKanalSteu::comKanEinLös_Click);
    connect(comkanAusLös(), &QPushButton::clicked, this, &frmKanalSteu::comkanAusLös_Click);
    connect(Sch_, &QAction::triggered, this, &frmKanalSteu::Sch_Click);

    connect(&mod_, &KanMod::farbeGeaendert, this, [this](Kanal k, int16_t bit, int16_t farbe) {
        anz_->setFarbe(8 * static_cast<int>(k) + (bit & 7), farbe);
    });
    connect(&mod_, &KanMod::anzeigeGeaendert, this, &frmKanalSteu::AnzZei);
    connect(&mod_, &KanMod::nameGeaendert, this, [this](Kanal k, int16_t bit) {
        QLineEdit* f = gru_[static_cast<size_t>(k)].txt[static_cast<size_t>(bit & 7)];
        const QString n = mod_.name(k, bit);
        if (f->text() != n)
            f->setText(n);
    });
    // What the model holds already, should it have been used before.
    for (int16_t g = 0; g < 4; ++g) {
        const auto k = static_cast<Kanal>(g);
        for (int16_t i = 0; i < 8; ++i) {
            anz_->setFarbe(8 * g + i, mod_.farbe(k, i));
            gru_[size_t(g)].txt[size_t(i)]->setText(mod_.name(k, i));
        }
        AnzZei(k);
    }
}

// An unchanged text repaints nothing: the cycles rewrite the displays at
// every tick.
void frmKanalSteu::AnzZei(Kanal k)
{
    const Gru& g = gru_[static_cast<size_t>(k)];
    const QString dez = mod_.dezTex(k);
    const QString hex = mod_.hexTex(k);
    if (g.dez->text() != dez)
        g.dez->setText(dez);
    if (g.hex->text() != hex)
        g.hex->setText(hex);
}

void frmKanalSteu::SeiZei(Seite s)
{
    const BetSei& b = mod_.seite(s);
    const Sei& w = sei_[SeiIdx(s)];
    const QString kap = b.knopfText();
    if (w.han->text() != kap)
        w.han->setText(kap);
    w.che->setEnabled(b.autFrei());
    w.loe->setEnabled(b.loeFrei());
    if (CheWer(w.che) != b.autWert()) {
        const QSignalBlocker sperre(w.che);
        w.che->setTristate(b.autWert() == 2);
        w.che->setCheckState(CheZus(b.autWert()));
    }
    if (w.scr->value() != b.intervall()) {
        const QSignalBlocker sperre(w.scr);
        w.scr->setValue(b.intervall());
    }
}

void frmKanalSteu::CheKli(Seite s) { mod_.seite(s).autWertSet(CheWer(sei_[SeiIdx(s)].che)); }

// ------------------------------------------------------- indicator access

int16_t frmKanalSteu::AnzFar(Kanal kanal, int16_t bit) const { return mod_.farbe(kanal, bit); }
void frmKanalSteu::AnzFarSet(Kanal kanal, int16_t bit, int16_t farbe) { mod_.AnzFarSet(kanal, bit, farbe); }

// ------------------------------------------------------ clicks and clears

void frmKanalSteu::lblKanA0_Click(int16_t Index) { mod_.ausBitKli(Kanal::A0, Index); }
void frmKanalSteu::lblKanA1_Click(int16_t Index) { mod_.ausBitKli(Kanal::A1, Index); }
void frmKanalSteu::lblKanE0_Click(int16_t Index) { mod_.einBitKli(Kanal::E0, Index); }
void frmKanalSteu::lblKanE1_Click(int16_t Index) { mod_.einBitKli(Kanal::E1, Index); }
void frmKanalSteu::comKanEinLös_Click() { mod_.einLoe(); }
void frmKanalSteu::comkanAusLös_Click() { mod_.ausLoe(); }
void frmKanalSteu::DatWerAnz() { mod_.DatWerAnz(); }

// ------------------------------------------- manual and automatic operation

void frmKanalSteu::cheEinAut_Click() { CheKli(Seite::Ein); }
void frmKanalSteu::cheAusAut_Click() { CheKli(Seite::Aus); }
void frmKanalSteu::comEinHan_Click() { mod_.ein().knopf(); }
void frmKanalSteu::comAusHan_Click() { mod_.aus().knopf(); }
void frmKanalSteu::EinStaSto() { mod_.ein().staSto(); }
void frmKanalSteu::AusStaSto() { mod_.aus().staSto(); }

int16_t frmKanalSteu::cheEinAutWer() const { return mod_.ein().autWert(); }
int16_t frmKanalSteu::cheAusAutWer() const { return mod_.aus().autWert(); }
bool frmKanalSteu::cheEinAutSet(int16_t wert) { return mod_.ein().autWertSet(wert); }
bool frmKanalSteu::cheAusAutSet(int16_t wert) { return mod_.aus().autWertSet(wert); }
bool frmKanalSteu::scrTimEinSet(int16_t wert) { return mod_.ein().intervallSet(wert); }
bool frmKanalSteu::scrTimAusSet(int16_t wert) { return mod_.aus().intervallSet(wert); }

// ------------------------------------------------------------ name fields

const std::array<QLineEdit*, 8>& frmKanalSteu::NamFel(int16_t gruppe) const
{
    return gru_[static_cast<size_t>(std::clamp<int16_t>(gruppe, 0, 3))].txt;
}

bool frmKanalSteu::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* tas = static_cast<QKeyEvent*>(ev);
        // Tab moves the focus before any field sees it. Shift and the other
        // modifiers belong to the key pressed with them: a message on Shift
        // would take the letter that follows into the message box.
        if (tas->key() != Qt::Key_Tab && tas->key() != Qt::Key_Backtab && !TasUms(tas->key())) {
            for (int16_t g = 0; g < 4; ++g) {
                const std::array<QLineEdit*, 8>& fel = NamFel(g);
                for (int16_t i = 0; i < 8; ++i) {
                    if (fel[static_cast<size_t>(i)] == obj) {
                        txtKan_KeyDown(g, i, TasCod(tas->key()), UmsCod(tas->modifiers()));
                        // Ctrl+Space switches the field's bit, as a click on
                        // its indicator would; the field types nothing for it.
                        if (tas->key() == Qt::Key_Space && tas->modifiers() == Qt::ControlModifier) {
                            const auto k = static_cast<Kanal>(g);
                            if (g < 2)
                                mod_.einBitKli(k, i);
                            else
                                mod_.ausBitKli(k, i);
                            return true;
                        }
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
    umg_.Melden(this, QStringLiteral("Text:") + zw + v.TexZei + zw + QStringLiteral(" ist zu lang!"), MelStiOk,
                QStringLiteral("Hinweis"));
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
    const int16_t antwort = umg_.mel.zeigen(this, QStringLiteral("       Programm wirklich beenden"),
                                             static_cast<int16_t>(v.MelSti.toInt()), v.MelTit);
    if (antwort == MelAntJa)
        close();
}

void frmKanalSteu::closeEvent(QCloseEvent* ev)
{
    mod_.ein().stoppen();
    mod_.aus().stoppen();
    QMainWindow::closeEvent(ev);
}
