// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmfen/frmAblPro.h"

#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "shared/Farben.h"
#include "shared/MelBox.h"
#include "shared/ProUmg.h"
#include "shared/SicSpe.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

QString StdWah(QWidget* eltern, const QString& titel, const QString& start, const QString& filter, bool speichern)
{
    // The overwrite question is the program's own.
    return speichern ? QFileDialog::getSaveFileName(eltern, titel, start, filter, nullptr,
                                                    QFileDialog::DontConfirmOverwrite)
                     : QFileDialog::getOpenFileName(eltern, titel, start, filter);
}

const QString Filter = QStringLiteral("Ablaufprogramme (*.ABL *.abl);;Alle Dateien (*)");

// One undo step: the whole program before and after (programs are small).
class AblBef final : public QUndoCommand {
public:
    AblBef(frmAblPro* f, AblPro alt, AblPro neu, const QString& was)
        : QUndoCommand(was), f_(f), alt_(std::move(alt)), neu_(std::move(neu))
    {
    }
    void redo() override { f_->programmSetzen(neu_); }
    void undo() override { f_->programmSetzen(alt_); }

private:
    frmAblPro* f_;
    AblPro alt_, neu_;
};

QString Sek(qint64 us)
{
    return QStringLiteral("%1 s").arg(QLocale(QLocale::German).toString(double(us) / 1e6, 'f', 1));
}

uint16_t BitVon(int spalte)
{
    // Columns A0.7 … A0.0, then A1.7 … A1.0.
    const int i = spalte - frmAblPro::SpAus;
    return uint16_t(1u << (i < 8 ? 7 - i : 15 - (i - 8)));
}

QString BitNam(int spalte)
{
    const int i = spalte - frmAblPro::SpAus;
    return QStringLiteral("A%1.%2").arg(i < 8 ? 0 : 1).arg(i < 8 ? 7 - i : 15 - i);
}

}  // namespace

QString frmAblPro::BeiVer(const QString& proVer)
{
    for (const QString& d : {QStringLiteral("beispiele"), QStringLiteral("../share/yrn-win/beispiele")})
        if (const QDir dir(QDir(proVer).filePath(d)); dir.exists())
            return dir.canonicalPath();
    return {};
}

frmAblPro::frmAblPro(ProUmg& umg, AblLau& lau, QWidget* parent)
    : QWidget(parent, Qt::Window),
      dateiWahl(StdWah),
      umg_(umg),
      lau_(lau),
      pro_(lau.programm()),
      undo_(new QUndoStack(this)),
      zeit_(new QTimer(this))
{
    setObjectName(QStringLiteral("frmAblPro"));
    setWindowTitle(QStringLiteral("Ablaufprogramm"));
    setAccessibleName(windowTitle());
    Aufbau();
    connect(&lau_, &AblLau::zustandGeaendert, this, &frmAblPro::Zustand);
    connect(&lau_, &AblLau::schrittBegonnen, this, [this] { ZeiAkt(); });
    connect(undo_, &QUndoStack::cleanChanged, this, [this] { FreAkt(); });
    // The elapsed time of the running step, ten times a second.
    zeit_->setInterval(100);
    connect(zeit_, &QTimer::timeout, this, &frmAblPro::ZeiAkt);
    TabAuf();
    Zustand(lau_.zustand());
}

frmAblPro::~frmAblPro()
{
    // The undo stack reports itself clean again while it goes; the window
    // is half gone by then.
    disconnect(undo_, nullptr, this, nullptr);
    disconnect(&lau_, nullptr, this, nullptr);
}

QMenu* frmAblPro::MenAuf()
{
    auto* leiste = new QMenuBar(this);
    auto act = [this](QMenu* m, const QString& text, const QKeySequence& kurz, auto f) {
        QAction* a = m->addAction(text);
        a->setShortcut(kurz);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    QMenu* dat = leiste->addMenu(QStringLiteral("&Datei"));
    bearbeiten_ << act(dat, QStringLiteral("&Neu"), QKeySequence::New, [this] { Neu(); });
    bearbeiten_ << act(dat, QStringLiteral("Ö&ffnen…"), QKeySequence::Open, [this] { Oeffnen(); });
    MenBei = dat->addMenu(QStringLiteral("&Beispiel laden"));
    MenBei->setObjectName(QStringLiteral("MenBei"));
    bearbeiten_ << MenBei->menuAction();
    const QString bei = BeiVer(umg_.proVer);
    for (const QString& n : QDir(bei).entryList({QStringLiteral("*.ABL")}, QDir::Files, QDir::Name)) {
        QAction* a = MenBei->addAction(QFileInfo(n).completeBaseName().toLower().replace(0, 1, n.left(1)));
        const QString p = QDir(bei).filePath(n);
        connect(a, &QAction::triggered, this, [this, p] { BeispielLaden(p); });
    }
    MenBei->setEnabled(!MenBei->isEmpty());
    act(dat, QStringLiteral("&Speichern"), QKeySequence::Save, [this] { Speichern(); });
    act(dat, QStringLiteral("Speichern &unter…"), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
        [this] { SpeichernUnter(); });
    dat->addSeparator();
    act(dat, QStringLiteral("S&chließen"), QKeySequence(QStringLiteral("Ctrl+W")), [this] { close(); });

    QMenu* bea = leiste->addMenu(QStringLiteral("&Bearbeiten"));
    QAction* und = undo_->createUndoAction(this, QStringLiteral("&Rückgängig:"));
    und->setShortcut(QKeySequence::Undo);
    QAction* red = undo_->createRedoAction(this, QStringLiteral("&Wiederholen:"));
    red->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    bea->addAction(und);
    bea->addAction(red);
    bearbeiten_ << und << red;
    bea->addSeparator();
    bearbeiten_ << act(bea, QStringLiteral("Schritt &einfügen"), QKeySequence(QStringLiteral("Ctrl+Ins")),
                       [this] { SchEin(); });
    bearbeiten_ << act(bea, QStringLiteral("Schritt &löschen"), QKeySequence(QStringLiteral("Ctrl+Del")),
                       [this] { SchLoe(); });
    bearbeiten_ << act(bea, QStringLiteral("Schritt &duplizieren"), QKeySequence(QStringLiteral("Ctrl+D")),
                       [this] { SchDup(); });
    bearbeiten_ << act(bea, QStringLiteral("Nach &oben"), QKeySequence(QStringLiteral("Alt+Up")),
                       [this] { SchHoc(); });
    bearbeiten_ << act(bea, QStringLiteral("Nach &unten"), QKeySequence(QStringLiteral("Alt+Down")),
                       [this] { SchRun(); });

    QMenu* abl = leiste->addMenu(QStringLiteral("&Ablauf"));
    actSta_ = act(abl, QStringLiteral("&Start"), QKeySequence(QStringLiteral("F5")), [this] { cmdSta_Click(); });
    actSch_ = act(abl, QStringLiteral("&Einzelschritt"), QKeySequence(QStringLiteral("F10")),
                  [this] { cmdSch_Click(); });
    actPau_ = act(abl, QStringLiteral("&Pause"), QKeySequence(QStringLiteral("F6")), [this] { cmdPau_Click(); });
    actSto_ = act(abl, QStringLiteral("S&topp"), QKeySequence(QStringLiteral("Shift+F5")),
                  [this] { cmdSto_Click(); });
    abl->addSeparator();
    actHal_ = act(abl, QStringLiteral("&Haltepunkt ein/aus"), QKeySequence(QStringLiteral("F9")),
                  [this] { HalWec(); });
    layout()->setMenuBar(leiste);
    return dat;
}

void frmAblPro::Aufbau()
{
    auto* haupt = new QVBoxLayout(this);
    MenAuf();

    auto knopf = [this](QHBoxLayout* zeile, const QString& name, const QString& text, const QString& hilfe,
                        auto f) {
        auto* k = new QPushButton(text, this);
        k->setObjectName(name);
        k->setAccessibleDescription(hilfe);
        k->setToolTip(hilfe);
        k->installEventFilter(this);  // Return presses a focused button
        connect(k, &QPushButton::clicked, this, f);
        zeile->addWidget(k);
        return k;
    };

    auto* kopf = new QHBoxLayout;
    lblDat = new QLabel(this);
    lblDat->setObjectName(QStringLiteral("lblDat"));
    lblDat->setAccessibleName(QStringLiteral("Datei"));
    kopf->addWidget(lblDat, 1);
    auto* lblSic = new QLabel(QStringLiteral("&Sicherer Zustand:"), this);
    txtSic = new QLineEdit(this);
    txtSic->setObjectName(QStringLiteral("txtSic"));
    txtSic->setAccessibleName(QStringLiteral("Sicherer Zustand"));
    txtSic->setAccessibleDescription(
        QStringLiteral("Ausgänge bei Stopp, Abbruch, Fehler und Ende: A0= und A1= mit je acht Zeichen 1, 0 "
                       "oder - für unverändert, Bit 7 zuerst"));
    txtSic->setToolTip(txtSic->accessibleDescription());
    txtSic->setFont(QFont(QStringLiteral("Liberation Mono"), 10));
    txtSic->setMinimumWidth(QFontMetrics(txtSic->font()).horizontalAdvance(QStringLiteral("A0=00000000 A1=00000000")) + 16);
    lblSic->setBuddy(txtSic);
    connect(txtSic, &QLineEdit::editingFinished, this, &frmAblPro::SicAen);
    kopf->addWidget(lblSic);
    kopf->addWidget(txtSic);
    haupt->addLayout(kopf);

    auto* bea = new QHBoxLayout;
    cmdEin = knopf(bea, QStringLiteral("cmdEin"), QStringLiteral("Einfügen"),
                   QStringLiteral("Einen Schritt vor dem gewählten einfügen (Strg+Einfg)"), [this] { SchEin(); });
    cmdLoe = knopf(bea, QStringLiteral("cmdLoe"), QStringLiteral("Löschen"),
                   QStringLiteral("Den gewählten Schritt löschen (Strg+Entf)"), [this] { SchLoe(); });
    cmdDup = knopf(bea, QStringLiteral("cmdDup"), QStringLiteral("Duplizieren"),
                   QStringLiteral("Den gewählten Schritt verdoppeln (Strg+D)"), [this] { SchDup(); });
    cmdHoc = knopf(bea, QStringLiteral("cmdHoc"), QStringLiteral("Nach oben"),
                   QStringLiteral("Den gewählten Schritt nach oben schieben (Alt+Pfeil hoch)"), [this] { SchHoc(); });
    cmdRun = knopf(bea, QStringLiteral("cmdRun"), QStringLiteral("Nach unten"),
                   QStringLiteral("Den gewählten Schritt nach unten schieben (Alt+Pfeil runter)"),
                   [this] { SchRun(); });
    bea->addSpacing(16);
    cmdUnd = knopf(bea, QStringLiteral("cmdUnd"), QStringLiteral("Rückgängig"),
                   QStringLiteral("Die letzte Änderung zurücknehmen (Strg+Z)"), [this] { undo_->undo(); });
    cmdRed = knopf(bea, QStringLiteral("cmdRed"), QStringLiteral("Wiederholen"),
                   QStringLiteral("Die zurückgenommene Änderung wiederholen (Strg+Y)"), [this] { undo_->redo(); });
    bea->addStretch(1);
    haupt->addLayout(bea);

    tabSch = new QTableWidget(0, SpAnz, this);
    tabSch->setObjectName(QStringLiteral("tabSch"));
    tabSch->setAccessibleName(QStringLiteral("Schritte"));
    tabSch->setAccessibleDescription(
        QStringLiteral("Ausgangszellen: Leertaste oder Eingabe wechselt unverändert, 1, 0; Tasten 1, 0 und "
                       "Minus setzen. Übergang, Folge und Kommentar: Eingabe oder F2 bearbeitet."));
    QStringList kopfZeile{QStringLiteral("Nr."), QStringLiteral("Zeit")};
    for (int s = SpAus; s < SpUeb; ++s)
        kopfZeile << BitNam(s);
    kopfZeile << QStringLiteral("Übergang") << QStringLiteral("Folge") << QStringLiteral("Kommentar");
    tabSch->setHorizontalHeaderLabels(kopfZeile);
    tabSch->verticalHeader()->hide();
    tabSch->setSelectionMode(QAbstractItemView::SingleSelection);
    tabSch->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    tabSch->setTabKeyNavigation(false);  // Tab leaves the table, the arrows move in it
    QHeaderView* h = tabSch->horizontalHeader();
    h->setMinimumSectionSize(10);
    QFont klein = tabSch->font();
    klein.setPointSizeF(klein.pointSizeF() * 0.8);
    h->setFont(klein);
    for (int s = SpAus; s < SpUeb; ++s) {
        tabSch->setColumnWidth(s, 28);
        // Channel over bit number: the narrow columns stay readable.
        tabSch->horizontalHeaderItem(s)->setText(BitNam(s).left(2) + u'\n' + BitNam(s).mid(3));
        tabSch->horizontalHeaderItem(s)->setData(Qt::AccessibleTextRole, BitNam(s));
        tabSch->horizontalHeaderItem(s)->setToolTip(BitNam(s));
    }
    tabSch->setColumnWidth(SpNr, 54);
    tabSch->setColumnWidth(SpZeit, 56);
    tabSch->setColumnWidth(SpUeb, 240);
    tabSch->setColumnWidth(SpFol, 150);
    h->setStretchLastSection(true);
    tabSch->installEventFilter(this);
    connect(tabSch, &QTableWidget::cellClicked, this, [this](int z, int s) {
        if (s >= SpAus && s < SpUeb)
            AusWec(z, s);
    });
    connect(tabSch, &QTableWidget::itemChanged, this, &frmAblPro::ZelAen);
    haupt->addWidget(tabSch, 1);

    auto* lauf = new QHBoxLayout;
    cmdSta = knopf(lauf, QStringLiteral("cmdSta"), QStringLiteral("Start"),
                   QStringLiteral("Das Programm ab Schritt 1 starten oder fortsetzen (F5)"), [this] { cmdSta_Click(); });
    cmdSch = knopf(lauf, QStringLiteral("cmdSch"), QStringLiteral("Schritt"),
                   QStringLiteral("Einzelschritt: die Ausgänge des nächsten Schritts setzen und vor seinem Übergang "
                                  "halten (F10)"),
                   [this] { cmdSch_Click(); });
    cmdPau = knopf(lauf, QStringLiteral("cmdPau"), QStringLiteral("Pause"),
                   QStringLiteral("Anhalten oder fortsetzen; die Zeit des Schritts ruht (F6)"), [this] { cmdPau_Click(); });
    cmdSto = knopf(lauf, QStringLiteral("cmdSto"), QStringLiteral("Stopp"),
                   QStringLiteral("Beenden und den sicheren Zustand ausgeben (Umschalt+F5)"), [this] { cmdSto_Click(); });
    cmdHal = knopf(lauf, QStringLiteral("cmdHal"), QStringLiteral("Haltepunkt"),
                   QStringLiteral("Haltepunkt am gewählten Schritt setzen oder entfernen (F9)"), [this] { HalWec(); });
    lauf->addSpacing(16);
    lblZus = new QLabel(this);
    lblZus->setObjectName(QStringLiteral("lblZus"));
    lblZus->setAccessibleName(QStringLiteral("Zustand"));
    lblZus->setFrameShape(QFrame::StyledPanel);
    lblZus->setMinimumWidth(320);
    lauf->addWidget(lblZus, 1);
    haupt->addLayout(lauf);

    resize(1140, 520);
    tabSch->setFocus();
}

int frmAblPro::akt() const
{
    const int z = tabSch->currentRow();
    return z >= 0 && z < int(pro_.schritte.size()) ? z : -1;
}

void frmAblPro::Melden(const QString& text)
{
    umg_.Melden(this, text, MelStiOk, QStringLiteral("Hinweis"));
}

bool frmAblPro::geaendert() const
{
    return !undo_->isClean();
}

void frmAblPro::programmSetzen(const AblPro& p)
{
    pro_ = p;
    TabAuf();
}

void frmAblPro::aendern(const AblPro& neu, const QString& was)
{
    if (neu == pro_)
        return;
    undo_->push(new AblBef(this, pro_, neu, was));
}

void frmAblPro::TabAuf()
{
    aufbau_ = true;
    const int zeile = tabSch->currentRow();
    const int spalte = std::max(0, tabSch->currentColumn());
    const int n = int(pro_.schritte.size());
    tabSch->setRowCount(n);
    for (int z = 0; z < n; ++z) {
        const AblSch& s = pro_.schritte[size_t(z)];
        auto fest = [&](int sp, const QString& text) {
            auto* it = new QTableWidgetItem(text);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            tabSch->setItem(z, sp, it);
            return it;
        };
        fest(SpNr, QString::number(z + 1));
        fest(SpZeit, QString());
        for (int sp = SpAus; sp < SpUeb; ++sp) {
            const uint16_t bit = BitVon(sp);
            const bool gesetzt = s.aus.maske & bit;
            const bool an = s.aus.werte & bit;
            QTableWidgetItem* it = fest(sp, !gesetzt ? QStringLiteral("–") : an ? QStringLiteral("1") : QStringLiteral("0"));
            it->setTextAlignment(Qt::AlignCenter);
            it->setBackground(!gesetzt ? FarHelGra : an ? PalFar(FarBla) : PalFar(FarWei));
            it->setForeground(gesetzt && an ? PalFar(FarWei) : PalFar(0));
            it->setData(Qt::AccessibleTextRole, QStringLiteral("%1: %2").arg(
                BitNam(sp), !gesetzt ? QStringLiteral("unverändert") : an ? QStringLiteral("ein") : QStringLiteral("aus")));
        }
        for (const auto& [sp, text] : {std::pair{SpUeb, AblUebTex(s.ueb)}, std::pair{SpFol, AblFolTex(s.fol)},
                                       std::pair{SpKom, s.kommentar}}) {
            auto* it = new QTableWidgetItem(text);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                         | (lau_.aktiv() ? Qt::ItemFlags() : Qt::ItemFlags(Qt::ItemIsEditable)));
            tabSch->setItem(z, sp, it);
        }
    }
    if (n > 0)
        tabSch->setCurrentCell(std::clamp(zeile, 0, n - 1), spalte);
    txtSic->setText(AblAusTex(pro_.sicher));
    aufbau_ = false;
    ZeiAkt();
    FreAkt();
}

void frmAblPro::ZeiAkt()
{
    aufbau_ = true;
    const int lauf = lau_.aktiv() || lau_.zustand() == AblZus::Fehler ? lau_.schritt() - 1 : -1;
    for (int z = 0; z < tabSch->rowCount(); ++z) {
        const bool hier = z == lauf;
        const bool halt = lau_.halt(z + 1);
        QString nr = QString::number(z + 1);
        if (hier)
            nr = QStringLiteral("▶ ") + nr;
        if (halt)
            nr = QStringLiteral("● ") + nr;
        QTableWidgetItem* it = tabSch->item(z, SpNr);
        if (!it)
            continue;
        it->setText(nr);
        it->setForeground(halt ? PalFar(FarRot) : PalFar(0));
        it->setData(Qt::AccessibleTextRole,
                    QStringLiteral("Schritt %1%2%3")
                        .arg(z + 1)
                        .arg(halt ? QStringLiteral(", Haltepunkt") : QString(),
                             hier ? QStringLiteral(", aktueller Schritt") : QString()));
        const QColor grund = hier ? FarGel : tabSch->palette().color(QPalette::Base);
        for (int sp : {SpNr, SpZeit, SpUeb, SpFol, SpKom})
            if (QTableWidgetItem* i = tabSch->item(z, sp))
                i->setBackground(grund);
        tabSch->item(z, SpZeit)->setText(hier && lau_.aktiv() ? Sek(lau_.schrittUs()) : QString());
    }
    aufbau_ = false;

    const AblZus z = lau_.zustand();
    QString text;
    switch (z) {
    case AblZus::Gestoppt: text = QStringLiteral("Gestoppt."); break;
    case AblZus::Beendet: text = QStringLiteral("Beendet; der sichere Zustand ist ausgegeben."); break;
    case AblZus::Fehler: text = QStringLiteral("Fehler: ") + lau_.fehlerTex(); break;
    case AblZus::Pausiert:
        text = QStringLiteral("Angehalten in Schritt %1 nach %2.").arg(lau_.schritt()).arg(Sek(lau_.schrittUs()));
        break;
    case AblZus::Laeuft:
        text = QStringLiteral("Läuft: Schritt %1 seit %2.").arg(lau_.schritt()).arg(Sek(lau_.schrittUs()));
        break;
    case AblZus::Wartet:
        text = QStringLiteral("Wartet in Schritt %1 auf die Bedingung, seit %2.")
                   .arg(lau_.schritt())
                   .arg(Sek(lau_.schrittUs()));
        break;
    }
    lblZus->setText(text);
}

void frmAblPro::Zustand(AblZus z)
{
    const bool aktiv = lau_.aktiv();
    if (aktiv && z != AblZus::Pausiert)
        zeit_->start();
    else
        zeit_->stop();
    cmdPau->setText(z == AblZus::Pausiert ? QStringLiteral("Fortsetzen") : QStringLiteral("Pause"));
    actPau_->setText(z == AblZus::Pausiert ? QStringLiteral("&Fortsetzen") : QStringLiteral("&Pause"));
    TabAuf();
    if (aktiv) {
        // The running step stays in view.
        if (QTableWidgetItem* it = tabSch->item(lau_.schritt() - 1, SpNr))
            tabSch->scrollToItem(it);
    }
}

void frmAblPro::FreAkt()
{
    const bool aktiv = lau_.aktiv();
    const bool zeile = akt() >= 0;
    for (QAction* a : std::as_const(bearbeiten_))
        a->setEnabled(!aktiv);
    MenBei->setEnabled(!aktiv && !MenBei->isEmpty());
    cmdEin->setEnabled(!aktiv);
    cmdLoe->setEnabled(!aktiv && zeile);
    cmdDup->setEnabled(!aktiv && zeile);
    cmdHoc->setEnabled(!aktiv && akt() > 0);
    cmdRun->setEnabled(!aktiv && zeile && akt() + 1 < int(pro_.schritte.size()));
    cmdUnd->setEnabled(!aktiv && undo_->canUndo());
    cmdRed->setEnabled(!aktiv && undo_->canRedo());
    txtSic->setReadOnly(aktiv);
    cmdPau->setEnabled(aktiv);
    actPau_->setEnabled(aktiv);
    cmdSto->setEnabled(aktiv);
    actSto_->setEnabled(aktiv);
    cmdHal->setEnabled(zeile);
    actHal_->setEnabled(zeile);
    const QString name = pfad_.isEmpty() ? QStringLiteral("(neu)") : QFileInfo(pfad_).fileName();
    lblDat->setText(QStringLiteral("Datei: ") + name + (geaendert() ? QStringLiteral(" (geändert)") : QString()));
}

void frmAblPro::ZelAen(QTableWidgetItem* it)
{
    if (aufbau_ || !it)
        return;
    const int z = it->row();
    const int sp = it->column();
    if (z < 0 || z >= int(pro_.schritte.size()))
        return;
    AblPro neu = pro_;
    AblSch& s = neu.schritte[size_t(z)];
    QString grund;
    bool ok = true;
    if (sp == SpUeb)
        ok = AblUebLes(it->text(), s.ueb, &grund);
    else if (sp == SpFol)
        ok = AblFolLes(it->text(), s.fol, &grund);
    else if (sp == SpKom)
        s.kommentar = it->text().simplified();  // one line in the file
    else
        return;
    // After the editor has closed: a message box would fight it for the focus.
    QTimer::singleShot(0, this, [this, ok, neu, grund, z, sp] {
        if (!ok) {
            Melden(QStringLiteral("Schritt %1, %2: %3 Die Änderung wurde nicht übernommen.")
                       .arg(z + 1)
                       .arg(sp == SpUeb ? QStringLiteral("Übergang") : QStringLiteral("Folge"), grund));
            TabAuf();
            return;
        }
        aendern(neu, QStringLiteral("Schritt %1 bearbeiten").arg(z + 1));
        TabAuf();
    });
}

void frmAblPro::SicAen()
{
    AblAus a;
    QString grund;
    if (!AblAusLes(txtSic->text(), a, &grund)) {
        txtSic->setText(AblAusTex(pro_.sicher));
        Melden(QStringLiteral("Sicherer Zustand: %1 Die Änderung wurde nicht übernommen.").arg(grund));
        return;
    }
    AblPro neu = pro_;
    neu.sicher = a;
    aendern(neu, QStringLiteral("Sicheren Zustand ändern"));
}

void frmAblPro::AusWec(int schritt, int bit)
{
    if (lau_.aktiv() || schritt < 0 || schritt >= int(pro_.schritte.size()) || bit < SpAus || bit >= SpUeb)
        return;
    AblPro neu = pro_;
    AblAus& a = neu.schritte[size_t(schritt)].aus;
    const uint16_t b = BitVon(bit);
    if (!(a.maske & b)) {
        a.maske |= b;
        a.werte |= b;
    } else if (a.werte & b) {
        a.werte &= uint16_t(~b);
    } else {
        a.maske &= uint16_t(~b);
    }
    aendern(neu, QStringLiteral("%1 in Schritt %2").arg(BitNam(bit)).arg(schritt + 1));
}

void frmAblPro::SchEin()
{
    if (lau_.aktiv() || int(pro_.schritte.size()) >= AblSchMax)
        return;
    AblPro neu = pro_;
    const int i = akt() < 0 ? int(neu.schritte.size()) : akt();
    AblSchEin(neu, i, AblSch{});
    aendern(neu, QStringLiteral("Schritt einfügen"));
    tabSch->setCurrentCell(i, SpAus);
}

void frmAblPro::SchLoe()
{
    const int i = akt();
    if (lau_.aktiv() || i < 0)
        return;
    AblPro neu = pro_;
    AblSchEnt(neu, i);
    aendern(neu, QStringLiteral("Schritt %1 löschen").arg(i + 1));
}

void frmAblPro::SchDup()
{
    const int i = akt();
    if (lau_.aktiv() || i < 0 || int(pro_.schritte.size()) >= AblSchMax)
        return;
    AblPro neu = pro_;
    AblSch kopie = neu.schritte[size_t(i)];
    kopie.vor.clear();
    AblSchEin(neu, i + 1, kopie);
    aendern(neu, QStringLiteral("Schritt %1 duplizieren").arg(i + 1));
    tabSch->setCurrentCell(i + 1, tabSch->currentColumn());
}

void frmAblPro::SchHoc()
{
    const int i = akt();
    if (lau_.aktiv() || i < 1)
        return;
    AblPro neu = pro_;
    AblSchTau(neu, i - 1);
    aendern(neu, QStringLiteral("Schritt %1 nach oben").arg(i + 1));
    tabSch->setCurrentCell(i - 1, tabSch->currentColumn());
}

void frmAblPro::SchRun()
{
    const int i = akt();
    if (lau_.aktiv() || i < 0 || i + 1 >= int(pro_.schritte.size()))
        return;
    AblPro neu = pro_;
    AblSchTau(neu, i);
    aendern(neu, QStringLiteral("Schritt %1 nach unten").arg(i + 1));
    tabSch->setCurrentCell(i + 1, tabSch->currentColumn());
}

void frmAblPro::HalWec()
{
    const int i = akt();
    if (i < 0)
        return;
    lau_.haltSet(i + 1, !lau_.halt(i + 1));
    ZeiAkt();
}

void frmAblPro::pfadSet(const QString& pfad)
{
    pfad_ = pfad;
    FreAkt();
}

void frmAblPro::Bereit()
{
    if (lau_.aktiv())
        return;
    if (!(lau_.programm() == pro_)) {
        // The breakpoints belong to the step numbers, not to a version of the program.
        const std::set<int> halt = lau_.haltePunkte();
        lau_.programmSet(pro_);
        for (int h : halt)
            lau_.haltSet(h, true);
    }
}

void frmAblPro::cmdSta_Click()
{
    QString grund;
    Bereit();
    if (!lau_.starten(&grund))
        Melden(QStringLiteral("Das Programm startet nicht: ") + grund);
}

void frmAblPro::cmdSch_Click()
{
    QString grund;
    Bereit();
    if (!lau_.einzel(&grund))
        Melden(QStringLiteral("Das Programm startet nicht: ") + grund);
}

void frmAblPro::cmdPau_Click()
{
    lau_.pauseWechseln();
}

void frmAblPro::cmdSto_Click()
{
    lau_.anhalten();
}

bool frmAblPro::Verwerfen()
{
    if (!geaendert())
        return true;
    return umg_.Melden(this, QStringLiteral("Das Ablaufprogramm wurde geändert. Die Änderungen verwerfen?"), MelStiJaNein,
                       QStringLiteral("Nachfrage"))
           == MelAntJa;
}

void frmAblPro::Neu()
{
    if (lau_.aktiv() || !Verwerfen())
        return;
    pfad_.clear();
    programmSetzen(AblPro{});
    undo_->clear();
    FreAkt();
}

void frmAblPro::Oeffnen()
{
    if (lau_.aktiv() || !Verwerfen())
        return;
    QString start = pfad_.isEmpty() ? QString() : QFileInfo(pfad_).absolutePath();
    if (start.isEmpty())
        start = QFileInfo(umg_.proVer).isWritable() ? umg_.proVer
                                                    : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString p = dateiWahl(this, QStringLiteral("Ablaufprogramm öffnen"), start, Filter, false);
    if (!p.isEmpty())
        Laden(p);
}

bool frmAblPro::Laden(const QString& pfad)
{
    QString fehler;
    const std::optional<AblPro> p = AblDatLes(pfad, &fehler);
    if (!p) {
        Melden(fehler);
        return false;
    }
    pfad_ = QFileInfo(pfad).absoluteFilePath();
    programmSetzen(*p);
    undo_->clear();
    tabSch->setCurrentCell(0, SpNr);
    FreAkt();
    return true;
}

bool frmAblPro::BeispielLaden(const QString& pfad)
{
    if (lau_.aktiv() || !Verwerfen())
        return false;
    if (!Laden(pfad))
        return false;
    // The installed examples stay as shipped: saving asks for a name.
    pfad_.clear();
    FreAkt();
    return true;
}

bool frmAblPro::Schreiben(const QString& pfad)
{
    if (const QStringList f = AblProPru(pro_); !f.isEmpty()) {
        // A file that could not be read again would lose the work.
        Melden(QStringLiteral("Das Programm wurde nicht gespeichert:\n\n") + f.join(u'\n'));
        return false;
    }
    const SpeErg erg = SicSpe(pfad, AblProTex(pro_));
    if (!erg) {
        Melden(SpeMel(pfad, erg));
        return false;
    }
    pfad_ = pfad;
    undo_->setClean();
    FreAkt();
    return true;
}

bool frmAblPro::Speichern()
{
    return pfad_.isEmpty() ? SpeichernUnter() : Schreiben(pfad_);
}

bool frmAblPro::SpeichernUnter()
{
    QString start = pfad_;
    if (start.isEmpty()) {
        const QString ordner = QFileInfo(umg_.proVer).isWritable()
                                   ? umg_.proVer
                                   : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        start = QDir(ordner).filePath(QStringLiteral("PROGRAMM.ABL"));
    }
    QString p = dateiWahl(this, QStringLiteral("Ablaufprogramm speichern unter"), start, Filter, true);
    if (p.isEmpty())
        return false;
    // File names in upper case, as the file manager writes them; a name
    // without an ending gets ".ABL".
    QFileInfo fi(p);
    QString name = fi.fileName().toUpper();
    if (fi.suffix().isEmpty())
        name += QStringLiteral(".ABL");
    p = QDir(fi.absolutePath()).filePath(name);
    if (QFileInfo::exists(p)
        && umg_.Melden(this, QStringLiteral("Vorhandene Datei überschreiben?"), MelStiJaNein,
                       QStringLiteral("Nachfrage"))
               != MelAntJa)
        return false;
    return Schreiben(p);
}

void frmAblPro::closeEvent(QCloseEvent* ev)
{
    // The program runs on without its window; only unsaved edits are asked about.
    if (!Verwerfen()) {
        ev->ignore();
        return;
    }
    QWidget::closeEvent(ev);
}

bool frmAblPro::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress)
        return QWidget::eventFilter(obj, ev);
    auto* t = static_cast<QKeyEvent*>(ev);
    const bool eingabe = (t->key() == Qt::Key_Return || t->key() == Qt::Key_Enter) && t->modifiers() == Qt::NoModifier;
    if (auto* k = qobject_cast<QPushButton*>(obj); k && eingabe) {
        k->click();
        return true;
    }
    if (obj != tabSch)  // keys of an open cell editor go to the editor
        return QWidget::eventFilter(obj, ev);
    const int z = tabSch->currentRow();
    const int sp = tabSch->currentColumn();
    if (sp >= SpAus && sp < SpUeb && z >= 0 && !lau_.aktiv()) {
        const QString tex = t->text();
        if (eingabe || t->key() == Qt::Key_Space) {
            AusWec(z, sp);
            return true;
        }
        if (tex == QLatin1String("1") || tex == QLatin1String("0") || tex == QLatin1String("-")) {
            AblPro neu = pro_;
            AblAus& a = neu.schritte[size_t(z)].aus;
            const uint16_t b = BitVon(sp);
            a.maske = tex == QLatin1String("-") ? uint16_t(a.maske & ~b) : uint16_t(a.maske | b);
            a.werte = tex == QLatin1String("1") ? uint16_t(a.werte | b) : uint16_t(a.werte & ~b);
            aendern(neu, QStringLiteral("%1 in Schritt %2").arg(BitNam(sp)).arg(z + 1));
            return true;
        }
    }
    if (eingabe && (sp == SpUeb || sp == SpFol || sp == SpKom) && z >= 0 && !lau_.aktiv()) {
        tabSch->editItem(tabSch->item(z, sp));
        return true;
    }
    return QWidget::eventFilter(obj, ev);
}
