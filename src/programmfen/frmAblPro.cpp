// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmfen/frmAblPro.h"

#include "programmfen/AblPla.h"

#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "shared/Farben.h"
#include "shared/MelBox.h"
#include "shared/ProUmg.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

QString Sek(qint64 us)
{
    // Short steps in milliseconds: tenths of a second would show 0,0 s.
    if (us < 1000000)
        return QStringLiteral("%1 ms").arg(us / 1000);
    return QStringLiteral("%1 s").arg(QLocale(QLocale::German).toString(double(us) / 1e6, 'f', 1));
}

const char* const AnsEig = "yrnAblAnsage";

// The announcement line: a notification named by its text, which a screen
// reader says wherever the focus is when it is shown anew.
class AnsZug : public QAccessibleWidget {
public:
    explicit AnsZug(QLabel* w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AnsFab(const QString& klasse, QObject* o)
{
    if (klasse == QLatin1String("QLabel") && o && o->property(AnsEig).toBool())
        return new AnsZug(static_cast<QLabel*>(o));
    return nullptr;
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
    // Steps may come every millisecond: the window shows them once a frame.
    bild_ = new QTimer(this);
    bild_->setSingleShot(true);
    bild_->setInterval(16);
    connect(bild_, &QTimer::timeout, this, &frmAblPro::ZeiAkt);
    connect(&lau_, &AblLau::schrittBegonnen, this, [this] {
        if (!bild_->isActive())
            bild_->start();
    });
    // After the stack has moved: its commands run before it counts them.
    connect(undo_, &QUndoStack::cleanChanged, this, [this] { FreAkt(); });
    connect(undo_, &QUndoStack::canUndoChanged, this, [this] { FreAkt(); });
    connect(undo_, &QUndoStack::canRedoChanged, this, [this] { FreAkt(); });
    // Steps are announced at most once a second, the latest one.
    ans_ = new QTimer(this);
    ans_->setSingleShot(true);
    ans_->setInterval(1000);
    connect(ans_, &QTimer::timeout, this, [this] {
        if (!ansOff_.isEmpty())
            Ansagen(std::exchange(ansOff_, {}));
    });
    connect(&lau_, &AblLau::schrittBegonnen, this, [this](int nr, qint64) {
        if (nr < 1 || nr == ansSch_ || lau_.zustand() == AblZus::Pausiert)
            return;
        ansSch_ = nr;
        const auto& sch = lau_.programm().schritte;
        const QString kom = size_t(nr) <= sch.size() ? sch[size_t(nr) - 1].kommentar : QString();
        ansOff_ = QStringLiteral("Schritt %1").arg(nr) + (kom.isEmpty() ? QString() : QStringLiteral(": ") + kom);
        if (!ans_->isActive())
            ans_->start();
    });
    // The elapsed time of the running step, ten times a second.
    zeit_->setInterval(100);
    connect(zeit_, &QTimer::timeout, this, &frmAblPro::ZeiAkt);
    TabAuf();
    plaAbl->programmSet(pro_);
    zusVor_ = lau_.zustand();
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
    act(dat, QStringLiteral("Ablaufplan als S&VG…"), QKeySequence(), [this] { PlaExp(false); });
    act(dat, QStringLiteral("Ablaufplan als &PDF…"), QKeySequence(), [this] { PlaExp(true); });
    act(dat, QStringLiteral("Ablaufplan &drucken…"), QKeySequence::Print, [this] { PlaDru(); });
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
    bearbeiten_ << act(bea, QStringLiteral("Schritt &anhängen"), QKeySequence(QStringLiteral("Ctrl+Shift+Ins")),
                       [this] { SchAnh(); });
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
    cmdAnh = knopf(bea, QStringLiteral("cmdAnh"), QStringLiteral("Anhängen"),
                   QStringLiteral("Einen Schritt nach dem letzten anhängen (Strg+Umschalt+Einfg)"),
                   [this] { SchAnh(); });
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
    kopfZeile << QStringLiteral("Übergang") << QStringLiteral("Folge") << QStringLiteral("Kommentar")
              << QStringLiteral("Aktionen");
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
    tabSch->setColumnWidth(SpAkt, 200);
    h->setStretchLastSection(true);
    tabSch->installEventFilter(this);
    connect(tabSch, &QTableWidget::cellClicked, this, [this](int z, int s) {
        if (s >= SpAus && s < SpUeb)
            AusWec(z, s);
    });
    connect(tabSch, &QTableWidget::itemChanged, this, &frmAblPro::ZelAen);
    // The chart beside the table; a click on a step selects its row.
    plaAbl = new AblPla(lau_, this);
    connect(plaAbl, &AblPla::schrittGewaehlt, this, [this](int i) {
        tabSch->setCurrentCell(i, std::max(0, tabSch->currentColumn()));
        tabSch->setFocus();
    });
    auto* rolle = new QScrollArea(this);
    rolle->setObjectName(QStringLiteral("rolPla"));
    rolle->setWidget(plaAbl);
    rolle->setBackgroundRole(QPalette::Base);
    // The area around the chart is no stop of its own for the keyboard or
    // a screen reader; its scroll bars say what they scroll.
    rolle->setFocusPolicy(Qt::NoFocus);
    rolle->setAccessibleName(QStringLiteral("Ablaufplan"));
    rolle->verticalScrollBar()->setAccessibleName(QStringLiteral("Bildlauf des Ablaufplans senkrecht"));
    rolle->horizontalScrollBar()->setAccessibleName(QStringLiteral("Bildlauf des Ablaufplans waagerecht"));
    auto* teiler = new QSplitter(Qt::Horizontal, this);
    teiler->setObjectName(QStringLiteral("teiAbl"));
    teiler->setAccessibleName(QStringLiteral("Tabelle und Ablaufplan"));
    teiler->addWidget(tabSch);
    teiler->addWidget(rolle);
    teiler->handle(1)->setAccessibleName(QStringLiteral("Teiler zwischen Tabelle und Ablaufplan"));
    teiler->setStretchFactor(0, 1);
    teiler->setStretchFactor(1, 1);
    haupt->addWidget(teiler, 1);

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
    lblZus->setFocusPolicy(Qt::TabFocus);  // a reader's user can go there and hear it
    lblZus->setFrameShape(QFrame::StyledPanel);
    lblZus->setMinimumWidth(320);
    lauf->addWidget(lblZus, 1);
    haupt->addLayout(lauf);
    static const bool fabrik = (QAccessible::installFactory(AnsFab), true);
    (void)fabrik;
    lblAns_ = new QLabel(this);
    lblAns_->setObjectName(QStringLiteral("lblAns"));
    lblAns_->setProperty(AnsEig, true);
    haupt->addWidget(lblAns_);

    resize(1500, 760);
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

void frmAblPro::ZeiAkt()
{
    aufbau_ = true;
    QStringList aktive;
    for (int z = 0; z < tabSch->rowCount(); ++z) {
        const bool hier = lau_.schrittAktiv(z + 1);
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
        for (int sp : {SpNr, SpZeit, SpUeb, SpFol, SpKom, SpAkt})
            if (QTableWidgetItem* i = tabSch->item(z, sp))
                i->setBackground(grund);
        QTableWidgetItem* zeit = tabSch->item(z, SpZeit);
        zeit->setText(hier && lau_.aktiv() ? Sek(lau_.schrittUsVon(z + 1)) : QString());
        // An empty time cell says so to a screen reader instead of nothing.
        zeit->setData(Qt::AccessibleTextRole, zeit->text().isEmpty() ? QVariant(QStringLiteral("Zeit: Schritt nicht aktiv"))
                                                                     : QVariant());
        if (hier)
            aktive << QString::number(z + 1);
    }
    aufbau_ = false;
    plaAbl->update();

    const AblZus z = lau_.zustand();
    QString text;
    switch (z) {
    case AblZus::Gestoppt: text = QStringLiteral("Gestoppt."); break;
    case AblZus::Beendet: text = QStringLiteral("Beendet; der sichere Zustand ist ausgegeben."); break;
    case AblZus::Fehler: text = QStringLiteral("Fehler: ") + lau_.fehlerTex(); break;
    case AblZus::Pausiert:
        text = QStringLiteral("Angehalten in Schritt %1 nach %2.").arg(lau_.schritt()).arg(Sek(lau_.schrittUs()));
        if (!lau_.hinweisTex().isEmpty())
            text += u' ' + lau_.hinweisTex();
        break;
    case AblZus::Laeuft:
        text = aktive.size() > 1 ? QStringLiteral("Läuft: Schritte %1.").arg(aktive.join(QStringLiteral(", ")))
                                 : QStringLiteral("Läuft: Schritt %1 seit %2.").arg(lau_.schritt()).arg(Sek(lau_.schrittUs()));
        break;
    case AblZus::Wartet:
        text = QStringLiteral("Wartet in Schritt %1 auf die Bedingung, seit %2.")
                   .arg(lau_.schritt())
                   .arg(Sek(lau_.schrittUs()));
        break;
    }
    if (const QString v = lau_.variablenTex(); !v.isEmpty())
        text += QStringLiteral(" Variablen: ") + v + u'.';
    if (z != AblZus::Gestoppt && z != AblZus::Fehler && lau_.verspaetet() > 0)
        text += QStringLiteral(" Verspätet: %1 %2, zuletzt %3 ms, höchstens %4 ms.")
                    .arg(lau_.verspaetet())
                    .arg(lau_.verspaetet() == 1 ? QStringLiteral("Schritt") : QStringLiteral("Schritte"))
                    .arg(QLocale(QLocale::German).toString(double(lau_.verspaetungUs()) / 1000, 'f', 1),
                         QLocale(QLocale::German).toString(double(lau_.verspaetungMaxUs()) / 1000, 'f', 1));
    if (lblZus->text() != text) {
        lblZus->setText(text);
        lblZus->setAccessibleDescription(text);  // read on request; said by the announcements
    }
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
    // The changes a user waits for, said at once; steps only at most once a second.
    const bool lief = zusVor_ == AblZus::Laeuft || zusVor_ == AblZus::Wartet;
    QString ansage;
    if ((z == AblZus::Laeuft || z == AblZus::Wartet) && !lief)
        ansage = zusVor_ == AblZus::Pausiert ? QStringLiteral("Fortgesetzt in Schritt %1.").arg(lau_.schritt())
                                             : QStringLiteral("Gestartet.");
    else if (z == AblZus::Pausiert && zusVor_ != z)
        ansage = lief && lau_.halt(lau_.schritt()) ? QStringLiteral("Haltepunkt in Schritt %1.").arg(lau_.schritt())
                                                   : QStringLiteral("Angehalten in Schritt %1.").arg(lau_.schritt());
    else if (z == AblZus::Gestoppt && zusVor_ != z)
        ansage = QStringLiteral("Gestoppt.");
    else if (z == AblZus::Beendet && zusVor_ != z)
        ansage = QStringLiteral("Beendet.");
    else if (z == AblZus::Fehler && zusVor_ != z)
        ansage = QStringLiteral("Fehler: ") + lau_.fehlerTex();
    zusVor_ = z;
    if (!ansage.isEmpty()) {
        ansOff_.clear();
        ansSch_ = lau_.schritt();
        Ansagen(ansage);
        ans_->start();  // the next step a second later at the earliest
    }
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
    cmdAnh->setEnabled(!aktiv);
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
    if (pfad_ != pfadGem_) {
        pfadGem_ = pfad_;
        emit pfadGeaendert(pfad_);
    }
    const QString name = pfad_.isEmpty() ? QStringLiteral("(neu)") : QFileInfo(pfad_).fileName();
    lblDat->setText(QStringLiteral("Datei: ") + name + (geaendert() ? QStringLiteral(" (geändert)") : QString()));
}

void frmAblPro::HalWec()
{
    const int i = akt();
    if (i < 0)
        return;
    lau_.haltSet(i + 1, !lau_.halt(i + 1));
    ZeiAkt();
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

void frmAblPro::closeEvent(QCloseEvent* ev)
{
    // The program runs on without its window; only unsaved edits are asked about.
    if (!Verwerfen()) {
        ev->ignore();
        return;
    }
    // Discarded: the runner goes back to the program as saved, so nothing
    // unseen is left for a remote start.
    if (geaendert() && undo_->cleanIndex() >= 0 && !lau_.aktiv())
        undo_->setIndex(undo_->cleanIndex());
    QWidget::closeEvent(ev);
}

void frmAblPro::Ansagen(const QString& text)
{
    lblAns_->setText(text);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent name(lblAns_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent zeigen(lblAns_, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&zeigen);
}
