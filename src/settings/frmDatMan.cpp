// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/frmDatMan.h"

#include "settings/DatFor.h"
#include "settings/DatZug.h"
#include "settings/VerLis.h"
#include "shared/Farben.h"
#include "shared/FenHil.h"
#include "shared/ProUmg.h"
#include "shared/Schrift.h"
#include "shared/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>

const QString frmDatMan::UngZei = QStringLiteral(" <>?*|,%&/()=\\{[]}'");

namespace {

const QString Hinweis = QStringLiteral("Hinweis");
const QString Nachfrage = QStringLiteral("Nachfrage");

void Gruen(QWidget* w)
{
    FenFar(w, QPalette::Base, FarHelGru);
    FenFar(w, QPalette::Button, FarHelGru);
    w->setAutoFillBackground(true);
}

QString VolWur(const QString& ver)
{
    return QStorageInfo(ver).rootPath();
}

}  // namespace

QString StaVer(const QString& proVer)
{
    const QFileInfo pro(proVer);
    if (!proVer.isEmpty() && pro.isDir() && pro.isWritable())
        return QDir::toNativeSeparators(pro.absoluteFilePath());
    const QString dok = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!dok.isEmpty() && QFileInfo(dok).isDir())
        return QDir::toNativeSeparators(dok);
    return QDir::toNativeSeparators(QDir::homePath());
}

frmDatMan::frmDatMan(ProUmg& umg, QWidget* kan, QWidget* parent)
    : QMainWindow(parent), umg_(umg), kan_(kan)
{
    Aufbau();

    // Load: the channel window's top-left corner, then the start directory.
    // The fixed size is settled first: were the layout to resize the window
    // while it is being shown, its position would be taken for that of the
    // client area, and a window manager would put the title bar above it,
    // over the channel window's own.
    layout()->activate();
    if (kan_)
        move(kan_->pos());
    const QString sta = StaVer(umg_.proVer);
    LauWerFuellen(sta);
    if (!dirVerZei->pfadSet(sta))
        dirVerZei->pfadSet(QDir::rootPath());
    PfaNam();
}

frmDatMan::~frmDatMan() = default;

void frmDatMan::Aufbau()
{
    setWindowTitle(QStringLiteral("Dateimanager"));

    xxx = menuBar()->addMenu(QStringLiteral("&Datei"));
    xxx->setObjectName(QStringLiteral("xxx"));
    Sch = xxx->addAction(QStringLiteral("&Schließen"));
    Sch->setObjectName(QStringLiteral("Sch"));
    connect(Sch, &QAction::triggered, this, &frmDatMan::Sch_Click);

    auto* flae = new QWidget(this);
    flae->setObjectName(QStringLiteral("flaDatMan"));
    flae->setFixedSize(Pix(5640), Pix(3990));
    FenHin(flae, FarHelGra);
    setCentralWidget(flae);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    struct Bes {
        const char* tex;
        int l, t, b, h;
    };
    const std::array<Bes, 5> beschriftung = {{
        {"Laufwerk", 120, 0, 975, 255},
        {"Pfadangabe", 2760, 0, 1215, 255},
        {"Verzeichnis", 120, 720, 1215, 255},
        {"Dateien (*.ini)", 2760, 720, 1455, 255},
        {"Bitte Dateinamen eingeben", 2760, 2130, 2775, 255},
    }};
    for (size_t k = 0; k < Label1.size(); ++k) {
        const Bes& b = beschriftung[k];
        QLabel* l = FenBes(flae, QStringLiteral("Label1_%1").arg(k), QString::fromUtf8(b.tex), b.l, b.t, b.b, b.h,
                           Arial(9.75, true), Qt::AlignLeft | Qt::AlignVCenter);
        FenFar(l, QPalette::WindowText, FarBlau);
        Label1[k] = l;
    }

    drvLauWer = new QComboBox(flae);
    drvLauWer->setObjectName(QStringLiteral("drvLauWer"));
    drvLauWer->setGeometry(TwiRechteck(120, 260, 2535, 345));
    drvLauWer->setFont(Arial(8.25));
    Gruen(drvLauWer);

    dirVerZei = new VerLis(flae);
    dirVerZei->setObjectName(QStringLiteral("dirVerZei"));
    dirVerZei->setGeometry(TwiRechteck(120, 980, 2535, 1815));
    dirVerZei->setFont(Arial(8.25));
    Gruen(dirVerZei);

    Label7 = new QLabel(flae);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setGeometry(TwiRechteck(2760, 260, 2790, 345));
    Label7->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label7->setLineWidth(1);

    lblPfaAng = new QLabel(flae);
    lblPfaAng->setObjectName(QStringLiteral("lblPfaAng"));
    lblPfaAng->setGeometry(TwiRechteck(2860, 330, 2580, 225));
    lblPfaAng->setFont(Arial(8.25));

    filDat = new QListWidget(flae);
    filDat->setObjectName(QStringLiteral("filDat"));
    filDat->setGeometry(TwiRechteck(2760, 980, 2775, 930));
    filDat->setFont(Arial(8.25));
    filDat->setSelectionMode(QAbstractItemView::SingleSelection);
    Gruen(filDat);

    txtDatNam = new QLineEdit(flae);
    txtDatNam->setObjectName(QStringLiteral("txtDatNam"));
    txtDatNam->setGeometry(TwiRechteck(2760, 2400, 2775, 375));
    txtDatNam->setFont(Arial(8.25));

    const QFont fett = Arial(8.25, true);
    cmdDatLös = FenKno(flae, QStringLiteral("cmdDatLös"), QStringLiteral("Datei löschen"), 120, 2880, 1695, 375, fett);
    cmdDatLad = FenKno(flae, QStringLiteral("cmdDatLad"), QStringLiteral("Datei laden"), 2040, 2880, 1605, 375, fett);
    cmdDatSpe =
        FenKno(flae, QStringLiteral("cmdDatSpe"), QStringLiteral("Datei speichern"), 3840, 2880, 1695, 375, fett);
    cmdAbb = FenKno(flae, QStringLiteral("cmdAbb"), QStringLiteral("Abbruch"), 120, 3360, 5415, 495, Arial(9.75, true));

    // "Datei laden" comes first, so it has the focus when the window opens.
    QWidget::setTabOrder(cmdDatLad, cmdDatSpe);
    QWidget::setTabOrder(cmdDatSpe, cmdAbb);
    QWidget::setTabOrder(cmdAbb, cmdDatLös);
    QWidget::setTabOrder(cmdDatLös, drvLauWer);
    QWidget::setTabOrder(drvLauWer, dirVerZei);
    QWidget::setTabOrder(dirVerZei, filDat);
    QWidget::setTabOrder(filDat, txtDatNam);
    cmdDatLad->setFocus();

    // Named as their labels say, so a screen reader names them too.
    drvLauWer->setAccessibleName(QStringLiteral("Laufwerk"));
    dirVerZei->setAccessibleName(QStringLiteral("Verzeichnis"));
    filDat->setAccessibleName(QStringLiteral("Dateien (*.ini)"));
    txtDatNam->setAccessibleName(QStringLiteral("Dateiname"));
    Label1[0]->setBuddy(drvLauWer);
    Label1[2]->setBuddy(dirVerZei);
    Label1[3]->setBuddy(filDat);
    Label1[4]->setBuddy(txtDatNam);

    connect(drvLauWer, &QComboBox::activated, this, [this] { drvLauWer_Change(); });
    connect(dirVerZei, &VerLis::geaendert, this, &frmDatMan::dirVerZei_Change);
    connect(filDat, &QListWidget::itemSelectionChanged, this, &frmDatMan::filDat_Click);
    connect(filDat, &QListWidget::itemClicked, this, &frmDatMan::filDat_Click);
    connect(cmdDatSpe, &QPushButton::clicked, this, &frmDatMan::cmdDatSpe_Click);
    connect(cmdDatLad, &QPushButton::clicked, this, &frmDatMan::cmdDatLad_Click);
    connect(cmdDatLös, &QPushButton::clicked, this, &frmDatMan::cmdDatLös_Click);
    connect(cmdAbb, &QPushButton::clicked, this, &frmDatMan::cmdAbb_Click);
}

void frmDatMan::LauWerFuellen(const QString& staVer)
{
    const QString staWur = VolWur(staVer);
    QStringList wurzeln;
    for (const QStorageInfo& vol : QStorageInfo::mountedVolumes()) {
        // Files mounted on their own (as containers do) are no drives.
        if (!vol.isValid() || !QFileInfo(vol.rootPath()).isDir() || wurzeln.contains(vol.rootPath()))
            continue;
        wurzeln << vol.rootPath();
        const QString name = vol.name();
        drvLauWer->addItem(QDir::toNativeSeparators(vol.rootPath())
                               + (name.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(name)),
                           vol.rootPath());
    }
    if (!staWur.isEmpty() && !wurzeln.contains(staWur))
        drvLauWer->addItem(QDir::toNativeSeparators(staWur), staWur);
    drvLauWer->setCurrentIndex(qMax(0, drvLauWer->findData(staWur)));
}

void frmDatMan::drvLauWer_Change()
{
    const QString wur = drvLauWer->currentData().toString();
    const QStorageInfo vol(wur);
    if (wur.isEmpty() || !vol.isValid() || !vol.isReady()) {
        LauWerFeh();
        return;
    }
    if (!dirVerZei->pfadSet(lauVer_.value(wur, wur)) && !dirVerZei->pfadSet(wur)) {
        LauWerFeh();
        return;
    }
    PfaNam();
}

void frmDatMan::LauWerFeh()
{
    Melden(QStringLiteral("          Laufwerk nicht bereit !          "), MelStiOk, Hinweis);
}

void frmDatMan::dirVerZei_Change()
{
    lauVer_.insert(VolWur(dirVerZei->pfad()), dirVerZei->pfad());
    filDatFuellen();
    PfaNam();
}

void frmDatMan::filDatFuellen()
{
    const QSignalBlocker sperre(filDat);
    filDat->clear();
    filDat->addItems(IniDat(dirVerZei->pfad()));
    filDat->setCurrentRow(-1);
}

QString frmDatMan::filDatAuswahl() const
{
    const QList<QListWidgetItem*> aus = filDat->selectedItems();
    return aus.isEmpty() ? QString() : aus.first()->text();
}

void frmDatMan::filDat_Click()
{
    PfaNam();
}

void frmDatMan::PfaNam()
{
    // Directories keep their case; file names are upper-cased as written.
    const QString ver = dirVerZei->pfad();
    const QString aus = filDatAuswahl().toUpper();
    QString anz = PfaVer(ver, aus);
    umg_.var.DatPfa = PfaVer(ver, QString());
    if (txtDatNam->text().size() > 3)
        txtDatNam->setText(txtDatNam->text().toUpper());
    else
        txtDatNam->setText(aus);
    lblPfaAng->setText(PfaKur(anz));
    lblPfaAng->repaint();
}

void frmDatMan::cmdDatSpe_Click()
{
    PfaNam();
    const QString nam = txtDatNam->text();
    if (nam.isEmpty() || nam.size() > 12) {
        EinMel();
        return;
    }
    for (QChar c : nam) {
        if (UngZei.contains(c)) {
            EinMel();
            return;
        }
    }
    // An existing file of the same name in another case is the one replaced.
    const QString pfa = DatFin(dirVerZei->pfad(), nam);
    umg_.var.DatPfa = pfa;
    // A named pipe, a device or a directory (links followed) is never
    // replaced by a new file, nor asked about.
    if (const QString art = DatZieArt(pfa); !art.isEmpty()) {
        SpeErg erg;
        erg.art = SpeErg::Art::KeineDatei;
        erg.zielArt = art;
        Melden(SpeMel(pfa, erg), MelStiOk, Hinweis);
        return;
    }
    const QFileInfo alt(pfa);
    if (alt.isFile() && alt.isReadable()
        && Fragen(QStringLiteral("Vorhandene Datei überschreiben?")) != MelAntJa)
        return;

    const std::optional<QByteArray> byt =
        DatByt(umg_.var.DatArt == 2 ? umg_.var.ProEinTex : umg_.var.KanBelGes);
    if (!byt) {
        Melden(QStringLiteral("Der Text enthält Zeichen, die eine Einstellungsdatei nicht "
                              "aufnehmen kann.\r\n\r\nDie Datei wurde nicht gespeichert."),
               MelStiOk, Hinweis);
        return;
    }
    if (const SpeErg erg = SicSpe(pfa, *byt); !erg) {
        Melden(SpeMel(pfa, erg), MelStiOk, Hinweis);
        return;
    }
    close();
}

void frmDatMan::cmdDatLad_Click()
{
    ProVar& var = umg_.var;
    if (var.DatArt != 1 && var.DatArt != 2) {
        close();
        return;
    }
    if (var.DatArt == 1)
        var.KanBelTex.clear();
    PfaNam();
    const QString nam = txtDatNam->text();
    if (nam.size() < 4) {
        EinMel();
        return;
    }
    const QString pfa = DatFin(dirVerZei->pfad(), nam);
    var.DatPfa = pfa;
    QString tex;
    const bool ok = EinDatLes(pfa, tex);
    if (var.DatArt == 1)
        var.KanBelTex = tex;  // on failure the lines read before it
    if (!ok)
        return;
    if (var.DatArt == 2) {
        const ProEinFel fel = ProEinFelLes(tex);
        var.AdrParSch = fel.AdrParSch;
        var.EinAutWer = fel.EinAutWer;
        var.AusAutWer = fel.AusAutWer;
        var.TimEinWer = fel.TimEinWer;
        var.TimAusWer = fel.TimAusWer;
        var.EinGel = 1;
    }
    close();
}

void frmDatMan::cmdDatLös_Click()
{
    const QString nam = txtDatNam->text();
    if (nam.size() < 4)
        return;
    // Only a file of the folder shown: a name with a path in it would reach
    // beyond it ("../X.INI"), and a NUL would cut the name short.
    if (nam.contains(u'/') || nam.contains(QChar(0))) {
        EinMel();
        return;
    }
    if (Fragen(QStringLiteral("Datei ") + nam + QStringLiteral(" löschen?")) == MelAntJa) {
        const QString pfa = DatFin(dirVerZei->pfad(), nam);
        // As for saving: a pipe, a device, a socket or a directory (links
        // followed) is no settings file and stays. A link to a regular file
        // is itself the entry named, and goes.
        if (const QString art = DatZieArt(pfa); !art.isEmpty())
            Melden(QStringLiteral("Die Datei\r\n\r\n") + QDir::toNativeSeparators(pfa)
                       + QStringLiteral("\r\n\r\nist ") + art
                       + QStringLiteral(", keine gewöhnliche Datei. Es wurde nichts gelöscht."),
                   MelStiOk, Hinweis);
        else
            QFile::remove(pfa);  // a failure is not reported
    }
    close();
}

void frmDatMan::cmdAbb_Click()
{
    close();
}

void frmDatMan::Sch_Click()
{
    close();
}

void frmDatMan::EinMel()
{
    Melden(QStringLiteral("Bitte Eingabe kontrollieren"), MelStiOk, Hinweis);
}

void frmDatMan::Melden(const QString& tex, int16_t sti, const QString& tit) { umg_.Melden(this, tex, sti, tit); }

int16_t frmDatMan::Fragen(const QString& tex) { return umg_.Melden(this, tex, MelStiJaNein, Nachfrage); }
