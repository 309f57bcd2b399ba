// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/TexZug.h"
#include "sim/frmModSim.h"

#include "bus/SimMod.h"
#include "shared/Farben.h"
#include "shared/FenHil.h"
#include "shared/Schrift.h"
#include "shared/ZugSti.h"
#include "shared/WerTex.h"
#include "sim/SimWid.h"

#include <QTimer>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const GruNam[4] = {"E0", "E1", "A0", "A1"};
const char* const GruTit[4] = {"Eingang E0", "Eingang E1", "Ausgang A0", "Ausgang A1"};

// "A0.3 bleibt auf 0", "A0.1 mit A0.2 verbunden".
QString FehTex(const SimFeh& f)
{
    switch (f.art) {
    case SimFehArt::Null: return SimLeiNam(f.lei) + QStringLiteral(" bleibt auf 0");
    case SimFehArt::Eins: return SimLeiNam(f.lei) + QStringLiteral(" bleibt auf 1");
    case SimFehArt::Kurz: return SimLeiNam(f.lei) + QStringLiteral(" mit ") + SimLeiNam(f.mit) + QStringLiteral(" verbunden");
    case SimFehArt::Offen: return SimLeiNam(f.lei) + QStringLiteral(" offen");
    }
    return QString();
}

}  // namespace

frmModSim::frmModSim(SimMod& sim, QWidget* parent) : QWidget(parent, Qt::Window), sim_(&sim)
{
    setObjectName(QStringLiteral("frmModSim"));
    setWindowTitle(QStringLiteral("Modulsimulation"));
    setFont(Arial(8.25));
    FenHin(this, FarHelGra);

    auto* haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(8, 8, 8, 8);
    haupt->setSpacing(6);
    haupt->setSizeConstraint(QLayout::SetFixedSize);  // a panel, not a document

    auto* gruppen = new QHBoxLayout;
    gruppen->setSpacing(6);
    for (int16_t g = 0; g < 4; ++g)
        gruppen->addWidget(GruAuf(g));
    haupt->addLayout(gruppen);

    auto* unten = new QHBoxLayout;
    cheRücKop = new QCheckBox(QStringLiteral("Rückkopplung"), this);
    cheRücKop->setObjectName(QStringLiteral("cheRücKop"));
    cheRücKop->setFont(Arial(9.75, true));
    cheRücKop->setToolTip(QStringLiteral("Verbindet die Ausgänge mit den Eingängen wie ein Prüfstecker"));
    auto* hinweis = new QLabel(QStringLiteral("A0 → E0, A1 → E1"), this);
    unten->addWidget(cheRücKop);
    unten->addSpacing(6);
    unten->addWidget(hinweis);
    unten->addStretch();
    haupt->addLayout(unten);
    haupt->addLayout(FehAuf());

    // The list of faults that act at once.
    auto* liste = new QHBoxLayout;
    lstSimFeh = new QListWidget(this);
    lstSimFeh->setObjectName(QStringLiteral("lstSimFeh"));
    lstSimFeh->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSimFeh->setAccessibleName(QStringLiteral("Fehlerliste"));
    lstSimFeh->setFixedHeight(lstSimFeh->fontMetrics().height() * 4 + 8);
    auto* knoepfe = new QVBoxLayout;
    cmdSimFehHin = FenKnoLay(this, knoepfe, QStringLiteral("&Hinzufügen"), QStringLiteral("cmdSimFehHin"));
    cmdSimFehHin->setToolTip(QStringLiteral("Den gewählten Fehler in die Liste, damit mehrere zugleich wirken"));
    cmdSimFehEnt = FenKnoLay(this, knoepfe, QStringLiteral("&Entfernen"), QStringLiteral("cmdSimFehEnt"));
    cmdSimFehLee = FenKnoLay(this, knoepfe, QStringLiteral("&Alle entfernen"), QStringLiteral("cmdSimFehLee"));
    knoepfe->addStretch();
    liste->addWidget(lstSimFeh, 1);
    liste->addLayout(knoepfe);
    haupt->addLayout(liste);
    connect(cmdSimFehHin, &QPushButton::clicked, this, &frmModSim::cmdSimFehHin_Click);
    connect(cmdSimFehEnt, &QPushButton::clicked, this, &frmModSim::cmdSimFehEnt_Click);
    connect(cmdSimFehLee, &QPushButton::clicked, this, &frmModSim::cmdSimFehLee_Click);
    connect(lstSimFeh, &QListWidget::itemSelectionChanged, this, &frmModSim::FehFrei);

    connect(cheRücKop, &QCheckBox::clicked, this, &frmModSim::cheRücKop_Click);
    for (int16_t i = 0; i < 8; ++i) {
        connect(cheSimE0[i], &QAbstractButton::clicked, this, [this, i] { cheSimE0_Click(i); });
        connect(cheSimE1[i], &QAbstractButton::clicked, this, [this, i] { cheSimE1_Click(i); });
    }
    // Lines and latches are shown once a frame, whatever changed meanwhile
    // (the outputs may toggle every millisecond).
    bild_ = new QTimer(this);
    bild_->setSingleShot(true);
    connect(bild_, &QTimer::timeout, this, &frmModSim::BilAnz);
    connect(&sim, &SimMod::anzeigeFaellig, this, [this] {
        if (!bild_->isActive())
            bild_->start(BilMs);
    });
    connect(&sim, &SimMod::rueckkopplungGeaendert, this, &frmModSim::RueAnz);
    connect(&sim, &SimMod::fehlerGeaendert, this, &frmModSim::FehAnz);
    connect(&sim, &QObject::destroyed, this, [this] { setEnabled(false); });

    BilAnz();
    RueAnz(sim.rueckkopplung());
    FehAnz();
}

QLayout* frmModSim::FehAuf()
{
    auto* zeile = new QHBoxLayout;
    auto box = [this, zeile](const QString& titel, const char* name, const QStringList& eintraege) {
        auto* lbl = new QLabel(titel, this);
        auto* cbo = new QComboBox(this);
        cbo->setObjectName(QString::fromLatin1(name));
        cbo->addItems(eintraege);
        lbl->setBuddy(cbo);
        zeile->addWidget(lbl);
        zeile->addWidget(cbo);
        connect(cbo, &QComboBox::activated, this, &frmModSim::cboSimFeh_Click);
        // Named by its label, not by the entry it shows.
        QString nam = titel;
        nam.remove(QLatin1Char('&'));
        nam.remove(QLatin1Char(':'));
        cbo->setAccessibleName(nam);
        return cbo;
    };
    QStringList leitungen;
    for (int16_t i = 0; i < 16; ++i)
        leitungen << SimLeiNam(i);
    cboSimFeh = box(QStringLiteral("&Fehler:"), "cboSimFeh",
                    {QStringLiteral("kein Fehler"), QStringLiteral("Leitung bleibt auf 0"),
                     QStringLiteral("Leitung bleibt auf 1"), QStringLiteral("zwei Leitungen verbunden"),
                     QStringLiteral("Leitung offen")});
    cboSimFeh->setToolTip(QStringLiteral("Ein Fehler der Leitungen, die der Prüfstecker zurückführt; er wirkt "
                                         "bei Rückkopplung"));
    zeile->addSpacing(6);
    cboSimLei = box(QStringLiteral("&Leitung:"), "cboSimLei", leitungen);
    cboSimMit = box(QStringLiteral("&mit:"), "cboSimMit", leitungen);
    cboSimMit->setCurrentIndex(1);
    zeile->addStretch();
    return zeile;
}

bool frmModSim::Gewaehlt(SimFeh* f) const
{
    static constexpr SimFehArt arten[] = {SimFehArt::Null, SimFehArt::Eins, SimFehArt::Kurz, SimFehArt::Offen};
    const int art = cboSimFeh->currentIndex();
    if (art < 1 || art > 4)
        return false;
    *f = SimFeh{arten[art - 1], static_cast<int16_t>(cboSimLei->currentIndex()),
                static_cast<int16_t>(art == 3 ? cboSimMit->currentIndex() : -1)};
    return SimFehGue(*f);
}

// The module gets the listed faults and the chosen one.
void frmModSim::FehSet()
{
    if (!sim_)
        return;
    std::vector<SimFeh> fehler = liste_;
    SimFeh f;
    if (Gewaehlt(&f) && std::find(fehler.begin(), fehler.end(), f) == fehler.end())
        fehler.push_back(f);
    eigen_ = true;
    sim_->setFehler(fehler);
    eigen_ = false;
    FehFrei();
}

void frmModSim::cboSimFeh_Click()
{
    // The boxes stay as chosen, even while they name a short of a line with
    // itself, which the module has no fault for.
    FehSet();
}

void frmModSim::cmdSimFehHin_Click()
{
    SimFeh f;
    if (!Gewaehlt(&f))
        return;
    if (std::find(liste_.begin(), liste_.end(), f) == liste_.end())
        liste_.push_back(f);
    cboSimFeh->setCurrentIndex(0);  // the next one can be chosen
    LisZei();
    FehSet();
}

void frmModSim::cmdSimFehEnt_Click()
{
    std::vector<SimFeh> bleibt;
    for (int i = 0; i < lstSimFeh->count(); ++i)
        if (!lstSimFeh->item(i)->isSelected() && static_cast<size_t>(i) < liste_.size())
            bleibt.push_back(liste_[static_cast<size_t>(i)]);
    liste_ = bleibt;
    LisZei();
    FehSet();
}

void frmModSim::cmdSimFehLee_Click()
{
    liste_.clear();
    cboSimFeh->setCurrentIndex(0);
    LisZei();
    FehSet();
}

void frmModSim::LisZei()
{
    lstSimFeh->clear();
    for (const SimFeh& f : liste_)
        lstSimFeh->addItem(FehTex(f));
    FehFrei();
}

void frmModSim::FehFrei()
{
    cboSimLei->setEnabled(cboSimFeh->currentIndex() != 0);
    cboSimMit->setEnabled(cboSimFeh->currentIndex() == 3);
    if (!cmdSimFehHin)
        return;
    SimFeh f;
    cmdSimFehHin->setEnabled(Gewaehlt(&f));
    cmdSimFehEnt->setEnabled(!lstSimFeh->selectedItems().isEmpty());
    cmdSimFehLee->setEnabled(!liste_.empty() || cboSimFeh->currentIndex() != 0);
}

// Faults set from outside: all of them are the list, none is chosen.
void frmModSim::FehAnz()
{
    if (!sim_ || !cboSimFeh || !lstSimFeh || eigen_)
        return;
    liste_ = sim_->fehler();
    cboSimFeh->setCurrentIndex(0);
    LisZei();
}

QWidget* frmModSim::GruAuf(int16_t gruppe)
{
    const bool eingang = gruppe < 2;
    const QColor farbe = eingang ? FarGel : FarHelGru;
    const QString nam = QString::fromLatin1(GruNam[gruppe]);

    auto* rah = new QFrame(this);
    rah->setObjectName(QStringLiteral("shaSimRan_%1").arg(gruppe));
    rah->setFrameShape(QFrame::Box);
    rah->setLineWidth(1);
    FenHin(rah, farbe);
    rah->setAccessibleName(QString::fromLatin1(GruTit[gruppe]));

    auto* lay = new QVBoxLayout(rah);
    lay->setContentsMargins(6, 4, 6, 6);
    lay->setSpacing(3);
    auto* tit = new QLabel(QString::fromLatin1(GruTit[gruppe]), rah);
    tit->setBuddy(rah);  // the title names its group
    tit->setFont(Arial(9.75, true));
    tit->setAlignment(Qt::AlignCenter);
    lay->addWidget(tit);
    auto* linie = new QFrame(rah);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Plain);
    ZugZieSet(linie);
    lay->addWidget(linie);

    auto* raster = new QGridLayout;
    raster->setHorizontalSpacing(6);
    raster->setVerticalSpacing(3);
    for (int16_t i = 0; i < 8; ++i) {
        const QString bit = QStringLiteral("%1.%2").arg(nam).arg(i);
        auto* lbl = new QLabel(bit, rah);
        lbl->setObjectName(QStringLiteral("lblSim%1_%2").arg(nam).arg(i));
        lbl->setFont(Arial(8.25, true));
        lbl->setAlignment(Qt::AlignCenter);
        raster->addWidget(lbl, i, 0);
        QWidget* anz = nullptr;
        if (eingang) {
            auto* sch = new SimSch(rah);
            sch->setObjectName(QStringLiteral("cheSim%1_%2").arg(nam).arg(i));
            sch->setToolTip(QStringLiteral("Eingang %1 ein- oder ausschalten").arg(bit));
            sch->setAccessibleName(bit);
            (gruppe == 0 ? cheSimE0 : cheSimE1)[i] = sch;
            anz = sch;
        } else {
            auto* led = new SimLed(rah);
            led->setObjectName(QStringLiteral("shaSim%1_%2").arg(nam).arg(i));
            led->setToolTip(QStringLiteral("Ausgang %1").arg(bit));
            led->setAccessibleName(bit);
            (gruppe == 2 ? shaSimA0 : shaSimA1)[i] = led;
            anz = led;
        }
        raster->addWidget(anz, i, 1, Qt::AlignCenter);
        lbl->setBuddy(anz);
    }
    lay->addLayout(raster);

    auto* wer = new QLabel(QStringLiteral("00"), rah);
    wer->setObjectName(QStringLiteral("lblSimWer%1").arg(nam));
    wer->setFont(Quartz(15.75, true));
    wer->setAlignment(Qt::AlignCenter);
    wer->setToolTip(QStringLiteral("Wert von %1, hexadezimal").arg(nam));
    // A display: named once, its caption the value (no name change with it).
    wer->setAccessibleName(QStringLiteral("%1 hexadezimal").arg(nam));
    TexLblWer(wer);
    lay->addSpacing(2);
    lay->addWidget(wer);
    lblSimWer[static_cast<size_t>(gruppe)] = wer;
    return rah;
}

void frmModSim::cheSimE0_Click(int16_t Index)
{
    EinKli(0, Index);
}

void frmModSim::cheSimE1_Click(int16_t Index)
{
    EinKli(1, Index);
}

void frmModSim::EinKli(int kanal, int16_t Index)
{
    if (!sim_ || Index < 0 || Index > 7 || sim_->rueckkopplung())
        return;
    // The switch's own state is only a display: the module's line is the truth.
    const auto wert = static_cast<uint8_t>(sim_->eingang(kanal) ^ (1u << Index));
    sim_->setEingang(kanal, wert);
    EinAnz(kanal, sim_->eingang(kanal));
}

void frmModSim::cheRücKop_Click()
{
    if (!sim_)
        return;
    sim_->setRueckkopplung(cheRücKop->isChecked());
    RueAnz(sim_->rueckkopplung());
}

void frmModSim::BilAnz()
{
    if (!sim_)
        return;
    sim_->anzeigeGenommen();
    for (int k = 0; k < 2; ++k) {
        EinAnz(k, sim_->eingang(k));
        AusAnz(k, sim_->ausgang(k));
    }
}

void frmModSim::EinAnz(int kanal, uint8_t wert)
{
    if (kanal < 0 || kanal > 1)
        return;
    auto& sch = kanal == 0 ? cheSimE0 : cheSimE1;
    for (int i = 0; i < 8; ++i)
        sch[static_cast<size_t>(i)]->setChecked((wert >> i) & 1);
    const QString t = HexTex(wert);
    if (lblSimWer[static_cast<size_t>(kanal)]->text() != t)
        lblSimWer[static_cast<size_t>(kanal)]->setText(t);
}

void frmModSim::AusAnz(int kanal, uint8_t wert)
{
    if (kanal < 0 || kanal > 1)
        return;
    auto& led = kanal == 0 ? shaSimA0 : shaSimA1;
    for (int i = 0; i < 8; ++i)
        led[static_cast<size_t>(i)]->setAn((wert >> i) & 1);
    const QString t = HexTex(wert);
    if (lblSimWer[static_cast<size_t>(2 + kanal)]->text() != t)
        lblSimWer[static_cast<size_t>(2 + kanal)]->setText(t);
}

void frmModSim::RueAnz(bool an)
{
    cheRücKop->setChecked(an);
    for (int i = 0; i < 8; ++i) {
        cheSimE0[static_cast<size_t>(i)]->setEnabled(!an);
        cheSimE1[static_cast<size_t>(i)]->setEnabled(!an);
    }
    if (sim_)
        for (int k = 0; k < 2; ++k)
            EinAnz(k, sim_->eingang(k));
}
