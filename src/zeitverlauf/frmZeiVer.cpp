// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeitverlauf/frmZeiVer.h"

#include "modell/KanMod.h"
#include "modell/MonUhr.h"
#include "shared/MelBox.h"
#include "shared/ProUmg.h"
#include "shared/SicSpe.h"
#include "shared/Schrift.h"
#include "shared/WerTex.h"
#include "zeitverlauf/ZeiAch.h"
#include "zeitverlauf/ZeiBil.h"
#include "recording/ZeiSr.h"
#include "recording/ZeiAna.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace {
constexpr Kanal Kanaele[4] = {Kanal::E0, Kanal::E1, Kanal::A0, Kanal::A1};

const QLocale& deutsch()
{
    static const QLocale l(QLocale::German, QLocale::Germany);
    return l;
}

QString UhrTex(const QDateTime& t, bool ms = false)
{
    return deutsch().toString(t.time(), ms ? QStringLiteral("HH:mm:ss,zzz") : QStringLiteral("HH:mm:ss"));
}

QString StdWah(QWidget* eltern, const QString& titel, const QString& vorschlag, const QString& filter,
               QString* gewaehlt)
{
    return QFileDialog::getSaveFileName(eltern, titel, vorschlag, filter, gewaehlt);
}
}  // namespace

frmZeiVer::frmZeiVer(ProUmg& umg, KanMod& mod, ModBus& bus, ZeiOrd& ord, QWidget* parent)
    : QWidget(parent, Qt::Window),
      dateiWahl(StdWah),
      umg_(umg),
      mod_(mod),
      ord_(ord),
      auf_(MonUs(), {mod.wert(Kanal::E0), mod.wert(Kanal::E1), mod.wert(Kanal::A0), mod.wert(Kanal::A1)}),
      sch_(new SchAuf(mod, bus, this)),
      takt_(new QTimer(this)),
      wandAb_(QDateTime::currentDateTime()),
      monAb_(auf_.beginn())
{
    setObjectName(QStringLiteral("frmZeiVer"));
    setWindowTitle(QStringLiteral("Zeitverlauf"));
    for (int k = 0; k < 4; ++k)
        for (int16_t b = 0; b < 8; ++b)
            nam_[static_cast<size_t>(k * 8 + b)] = mod.name(Kanaele[k], b);
    Aufbau();
    MarAuf();
    MesTabAuf();

    // The recording: every cycle's values as the model reports them. While
    // the fast capture has the port, cycles read nothing and are left out.
    connect(&mod, &KanMod::zykGelaufen, this,
            [this](Seite s, uint8_t e0, uint8_t e1, uint8_t a0, uint8_t a1, qint64 us) {
                if (!sch_->laeuft())
                    auf_.zyklus(s == Seite::Ein ? 0 : 1, {e0, e1, a0, a1}, us);
            });
    connect(&mod, &KanMod::nameGeaendert, this, [this](Kanal k, int16_t bit) {
        nam_[static_cast<size_t>(int(k) * 8 + bit)] = mod_.name(k, bit);
        bilZei->anfordern();
    });
    connect(sch_, &SchAuf::fertig, this, &frmZeiVer::SchFer);

    // Painting keeps its own pace, whatever the cycle rate: at most one
    // frame per tick, and only when something moved.
    takt_->setTimerType(Qt::PreciseTimer);
    connect(takt_, &QTimer::timeout, this, &frmZeiVer::Takt);
    takt_->start(BilMs);
    auto* kopf = new QTimer(this);
    connect(kopf, &QTimer::timeout, this, &frmZeiVer::KopAkt);
    kopf->start(250);
    KopAkt();
    CurAkt();
    // Every strip in view where the screen has room for it (all 36 rows at
    // 1920 × 1080), else as tall as the screen's free area; the strips
    // scroll then.
    QSize soll = sizeHint();
    // (A scroll area asks for at most 24 lines of its font, whatever it holds.)
    soll.rheight() += std::max(0, bilZei->sizeHint().height() + 2 * rolZei->frameWidth() - rolZei->sizeHint().height());
    if (const QScreen* s = screen())
        soll = soll.boundedTo(s->availableGeometry().size() - QSize(16, 48));  // room for a frame
    resize(soll.expandedTo(minimumSizeHint()));
}

frmZeiVer::~frmZeiVer()
{
    const bool lief = sch_->laeuft();
    delete sch_;  // cancels a capture and waits for its thread; the sides resume
    if (lief)
        emit busBelegt(false);
}

void frmZeiVer::Aufbau()
{
    setFont(Arial(9));
    auto* haupt = new QVBoxLayout(this);

    auto label = [this](const char* name, bool fett = false) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(Arial(9, fett));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    auto knopf = [this](const QString& text, const char* name) {
        auto* k = new QPushButton(text, this);
        k->setObjectName(QString::fromLatin1(name));
        k->setAutoDefault(false);
        return k;
    };

    auto* kopf = new QHBoxLayout;
    lblEinSta = label("lblEinSta", true);
    lblAusSta = label("lblAusSta", true);
    kopf->addWidget(lblEinSta);
    kopf->addSpacing(30);
    kopf->addWidget(lblAusSta);
    kopf->addStretch(1);
    haupt->addLayout(kopf);

    lblDatAb = label("lblDatAb");
    haupt->addWidget(lblDatAb);

    auto* leiste = new QHBoxLayout;
    cmdPause = knopf(QStringLiteral("Anhalten"), "cmdPause");
    cmdPause->setToolTip(QStringLiteral("Die Anzeige anhalten; die Aufzeichnung läuft weiter."));
    leiste->addWidget(cmdPause);
    cmdAllZei = knopf(QStringLiteral("&Alles zeigen"), "cmdAllZei");
    cmdAllZei->setToolTip(QStringLiteral("Die ganze Aufzeichnung in der Breite zeigen (Taste A)"));
    leiste->addWidget(cmdAllZei);
    cmdAbZei = knopf(QStringLiteral("A–B &zeigen"), "cmdAbZei");
    cmdAbZei->setToolTip(QStringLiteral("Die Zeit zwischen den Cursorn A und B zeigen (Taste Z; Strg+Ziehen "
                                        "zeigt einen gezogenen Bereich)"));
    leiste->addWidget(cmdAbZei);
    auto* lblNul = label("lblNul");
    lblNul->setText(QStringLiteral("Zeit &0:"));
    cboNul = new QComboBox(this);
    cboNul->setObjectName(QStringLiteral("cboNul"));
    cboNul->addItems({QStringLiteral("Fensterstart"), QStringLiteral("Auslöser"), QStringLiteral("Cursor A")});
    lblNul->setBuddy(cboNul);
    leiste->addWidget(lblNul);
    leiste->addWidget(cboNul);
    cmdSpuAll = knopf(QStringLiteral("Alle S&puren zeigen"), "cmdSpuAll");
    cmdSpuAll->setToolTip(QStringLiteral("Verborgene Spuren wieder zeigen (Einfg); verbergen und verschieben: "
                                         "Kontextmenü auf dem Namen einer Spur, Entf, Strg+↑ und Strg+↓"));
    leiste->addWidget(cmdSpuAll);
    leiste->addStretch(1);
    cmdVcd = knopf(QStringLiteral("Speichern als &VCD…"), "cmdVcd");
    cmdCsv = knopf(QStringLiteral("Speichern als &CSV…"), "cmdCsv");
    cmdSr = knopf(QStringLiteral("Speichern für si&grok…"), "cmdSr");
    cmdSr->setToolTip(QStringLiteral("Eine Sitzungsdatei (.sr) für sigrok-cli und PulseView, mit der eigenen "
                                     "Abtastrate der Daten"));
    cmdSchl = knopf(QStringLiteral("Schließen"), "cmdSchl");
    cmdSchl->setToolTip(QStringLiteral("Das Fenster schließen (Strg+W)"));
    leiste->addWidget(cmdVcd);
    leiste->addWidget(cmdCsv);
    leiste->addWidget(cmdSr);
    leiste->addSpacing(12);
    leiste->addWidget(cmdSchl);
    haupt->addLayout(leiste);

    auto* schnell = new QGroupBox(QStringLiteral("Schnellaufzeichnung"), this);
    schnell->setObjectName(QStringLiteral("fraSch"));
    auto* sl = new QHBoxLayout(schnell);
    auto* dauLab = new QLabel(QStringLiteral("&Dauer:"), schnell);
    spnSchDau = new QDoubleSpinBox(schnell);
    spnSchDau->setObjectName(QStringLiteral("spnSchDau"));
    spnSchDau->setLocale(deutsch());
    spnSchDau->setRange(double(SchAuf::DauMin) / 1e6, double(SchAuf::DauMax) / 1e6);
    spnSchDau->setDecimals(1);
    spnSchDau->setSingleStep(0.1);
    spnSchDau->setValue(1.0);
    spnSchDau->setSuffix(QStringLiteral(" s"));
    spnSchDau->setAccessibleName(QStringLiteral("Dauer der Schnellaufzeichnung in Sekunden"));
    dauLab->setBuddy(spnSchDau);

    auto* ausLab = new QLabel(QStringLiteral("A&uslöser:"), schnell);
    cboAusl = new QComboBox(schnell);
    cboAusl->setObjectName(QStringLiteral("cboAusl"));
    cboAusl->addItems({QStringLiteral("sofort"), QStringLiteral("steigende Flanke"), QStringLiteral("fallende Flanke"),
                       QStringLiteral("Muster")});
    cboAusl->setAccessibleName(QStringLiteral("Auslöser"));
    ausLab->setBuddy(cboAusl);
    cboAusBit = new QComboBox(schnell);
    cboAusBit->setObjectName(QStringLiteral("cboAusBit"));
    for (int i = 0; i < 16; ++i)
        cboAusBit->addItem(BitLab(i));
    cboAusBit->setAccessibleName(QStringLiteral("Eingangsbit des Auslösers"));
    txtAusMus = new QLineEdit(schnell);
    txtAusMus->setObjectName(QStringLiteral("txtAusMus"));
    txtAusMus->setPlaceholderText(QStringLiteral("E0 E1, z. B. xxxxxx1x 0xxxxxxx"));
    txtAusMus->setToolTip(QStringLiteral("Je Kanal acht Zeichen, Bit 7 zuerst: 1 = an, 0 = aus, x = beliebig"));
    txtAusMus->setAccessibleName(QStringLiteral("Muster des Auslösers"));
    txtAusMus->setMinimumWidth(txtAusMus->fontMetrics().horizontalAdvance(QStringLiteral("xxxxxxxx xxxxxxxx")) + 16);
    auto* vorLab = new QLabel(QStringLiteral("V&orlauf:"), schnell);
    spnAusVor = new QSpinBox(schnell);
    spnAusVor->setObjectName(QStringLiteral("spnAusVor"));
    spnAusVor->setRange(0, 90);
    spnAusVor->setSingleStep(10);
    spnAusVor->setValue(10);
    spnAusVor->setSuffix(QStringLiteral(" %"));
    spnAusVor->setAccessibleName(QStringLiteral("Anteil der Daten vor dem Auslöser in Prozent"));
    vorLab->setBuddy(spnAusVor);
    auto* warLab = new QLabel(QStringLiteral("Wa&rten:"), schnell);
    spnAusWar = new QDoubleSpinBox(schnell);
    spnAusWar->setObjectName(QStringLiteral("spnAusWar"));
    spnAusWar->setLocale(deutsch());
    spnAusWar->setRange(0.1, 60.0);
    spnAusWar->setDecimals(1);
    spnAusWar->setValue(10.0);
    spnAusWar->setSuffix(QStringLiteral(" s"));
    spnAusWar->setAccessibleName(QStringLiteral("Längste Wartezeit auf den Auslöser in Sekunden"));
    warLab->setBuddy(spnAusWar);

    cmdSchSta = knopf(QStringLiteral("&Starten"), "cmdSchSta");
    cmdSchSta->setToolTip(QStringLiteral("Liest E0 und E1 so schnell, wie die Schnittstelle es erlaubt. "
                                         "Der Automatikbetrieb ruht so lange."));
    prgSch = new QProgressBar(schnell);
    prgSch->setObjectName(QStringLiteral("prgSch"));
    prgSch->setRange(0, 1000);
    prgSch->setValue(0);
    prgSch->setTextVisible(false);
    prgSch->setMinimumWidth(80);
    prgSch->setAccessibleName(QStringLiteral("Fortschritt der Schnellaufzeichnung"));
    cmdSchAbb = knopf(QStringLiteral("Abbrechen"), "cmdSchAbb");
    sl->addWidget(dauLab);
    sl->addWidget(spnSchDau);
    sl->addSpacing(8);
    sl->addWidget(ausLab);
    sl->addWidget(cboAusl);
    sl->addWidget(cboAusBit);
    sl->addWidget(txtAusMus);
    sl->addWidget(vorLab);
    sl->addWidget(spnAusVor);
    sl->addWidget(warLab);
    sl->addWidget(spnAusWar);
    sl->addSpacing(8);
    sl->addWidget(cmdSchSta);
    sl->addWidget(prgSch, 1);
    sl->addWidget(cmdSchAbb);
    haupt->addWidget(schnell);

    auto* ana = new QHBoxLayout;
    auto* sucLab = new QLabel(QStringLiteral("Muster suc&hen:"), this);
    txtSucMus = new QLineEdit(this);
    txtSucMus->setObjectName(QStringLiteral("txtSucMus"));
    txtSucMus->setPlaceholderText(QStringLiteral("E0 E1 A0 A1, z. B. xxxxxxx1 xxxxxxxx 1xxxxxxx"));
    txtSucMus->setToolTip(QStringLiteral("Je Kanal acht Zeichen, Bit 7 zuerst: 1 = an, 0 = aus, x = beliebig; "
                                         "gesucht wird, wo das Muster zu gelten beginnt"));
    txtSucMus->setAccessibleName(QStringLiteral("Suchmuster"));
    sucLab->setBuddy(txtSucMus);
    cmdSucZur = knopf(QStringLiteral("◀ Zurück"), "cmdSucZur");
    cmdSucZur->setAccessibleName(QStringLiteral("Muster rückwärts suchen"));
    cmdSucVor = knopf(QStringLiteral("&Weiter ▶"), "cmdSucVor");
    cmdSucVor->setAccessibleName(QStringLiteral("Muster vorwärts suchen"));
    cmdFlaZur = knopf(QStringLiteral("◀ Flanke"), "cmdFlaZur");
    cmdFlaZur->setAccessibleName(QStringLiteral("Vorige Flanke der gewählten Spur"));
    cmdFlaZur->setToolTip(QStringLiteral("Cursor A auf die vorige Flanke der gewählten Spur (Strg+←)"));
    cmdFlaVor = knopf(QStringLiteral("Flanke ▶"), "cmdFlaVor");
    cmdFlaVor->setAccessibleName(QStringLiteral("Nächste Flanke der gewählten Spur"));
    cmdFlaVor->setToolTip(QStringLiteral("Cursor A auf die nächste Flanke der gewählten Spur (Strg+→)"));
    ana->addWidget(sucLab);
    ana->addWidget(txtSucMus, 1);
    ana->addWidget(cmdSucZur);
    ana->addWidget(cmdSucVor);
    ana->addSpacing(12);
    ana->addWidget(cmdFlaZur);
    ana->addWidget(cmdFlaVor);
    haupt->addLayout(ana);

    lblSchErg = label("lblSchErg");
    lblSchErg->setWordWrap(true);
    // Two lines kept free, so the drawing keeps its place when a result comes.
    lblSchErg->setMinimumHeight(2 * lblSchErg->fontMetrics().lineSpacing());
    lblSchErg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSchErg->setText(QStringLiteral("Noch keine Schnellaufzeichnung."));
    haupt->addWidget(lblSchErg);

    // The strips scroll where the screen has no room for all of them; the
    // controls above and below stay in view.
    rolZei = new QScrollArea(this);
    rolZei->setObjectName(QStringLiteral("rolZei"));
    rolZei->setWidgetResizable(true);
    rolZei->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolZei->setFrameShape(QFrame::NoFrame);
    rolZei->setAccessibleName(QStringLiteral("Spuren"));
    // The drawing takes the focus itself; the area around it is no stop of
    // its own, and its scroll bar says what it scrolls.
    rolZei->setFocusPolicy(Qt::NoFocus);
    rolZei->verticalScrollBar()->setAccessibleName(QStringLiteral("Bildlauf der Spuren"));
    bilZei = new ZeiBil(auf_, nam_, [] { return MonUs(); }, rolZei);
    bilZei->setObjectName(QStringLiteral("bilZei"));
    bilZei->ordnungSet(ord_);
    rolZei->setWidget(bilZei);
    rolZei->setFocusProxy(bilZei);
    haupt->addWidget(rolZei, 1);

    lblCursor = label("lblCursor");
    haupt->addWidget(lblCursor);
    lblMes = label("lblMes");
    haupt->addWidget(lblMes);
    auto* hilfe = new QLabel(QStringLiteral("Mausrad: vergrößern und verkleinern · Ziehen: verschieben · "
                                            "Klick: Cursor A, Umschalt+Klick: Cursor B, Rechtsklick: entfernen · "
                                            "Strg+Ziehen: Bereich zeigen · Ein Klick fängt die nächste Flanke, Alt+Klick "
                                            "nicht · Tasten: ← → + − (um die Maus) Pos1 Ende Esc, A alles, B, Z A–B "
                                            "zeigen, N Zeit 0, T in die Messtabelle, M Marke setzen, Umschalt+M entfernen, Alt+← → zur Marke, ↑ ↓ Spur, Strg+← → Flanke für A, Strg+Umschalt+← → für B · "
                                            "Spuren: Rechtsklick auf den Namen oder Kontextmenütaste, Entf verbergen, "
                                            "Strg+↑ ↓ verschieben, Einfg alle zeigen"),
                             this);
    hilfe->setFont(Arial(8));
    hilfe->setWordWrap(true);
    haupt->addWidget(hilfe);

    connect(cmdPause, &QPushButton::clicked, this, &frmZeiVer::cmdPause_Click);
    connect(cmdSchSta, &QPushButton::clicked, this, &frmZeiVer::cmdSchSta_Click);
    connect(cmdSchAbb, &QPushButton::clicked, this, &frmZeiVer::cmdSchAbb_Click);
    connect(cmdVcd, &QPushButton::clicked, this, &frmZeiVer::cmdVcd_Click);
    connect(cmdCsv, &QPushButton::clicked, this, &frmZeiVer::cmdCsv_Click);
    connect(cmdSr, &QPushButton::clicked, this, &frmZeiVer::cmdSr_Click);
    connect(cmdAllZei, &QPushButton::clicked, this, &frmZeiVer::cmdAllZei_Click);
    connect(cmdAbZei, &QPushButton::clicked, bilZei, &ZeiBil::abZeigen);
    connect(cboNul, &QComboBox::currentIndexChanged, this,
            [this](int i) { bilZei->nullSet(static_cast<ZeiBil::Null>(std::clamp(i, 0, 2))); });
    connect(bilZei, &ZeiBil::nullGeaendert, this, [this] {
        cboNul->setCurrentIndex(int(bilZei->null()));
        CurAkt();
    });
    connect(cmdSpuAll, &QPushButton::clicked, bilZei, &ZeiBil::spurenZeigen);
    cmdSpuAll->setEnabled(ord_.etwasVerborgen());
    connect(bilZei, &ZeiBil::ordnungGeaendert, this, [this] {
        ord_ = bilZei->ordnung();
        cmdSpuAll->setEnabled(ord_.etwasVerborgen());
    });
    connect(cmdSchl, &QPushButton::clicked, this, &QWidget::close);
    auto* zu = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(zu, &QShortcut::activated, this, &QWidget::close);
    connect(cboAusl, &QComboBox::currentIndexChanged, this, &frmZeiVer::AusKno);
    AusKno();
    connect(bilZei, &ZeiBil::liveGeaendert, this,
            [this](bool live) { cmdPause->setText(live ? QStringLiteral("Anhalten") : QStringLiteral("Fortsetzen")); });
    connect(bilZei, &ZeiBil::cursorGeaendert, this, &frmZeiVer::CurAkt);
    const auto weiter = [this] {
        mesHin_.clear();
        MesAkt();
    };
    connect(bilZei, &ZeiBil::cursorGeaendert, this, weiter);
    connect(bilZei, &ZeiBil::auswahlGeaendert, this, weiter);
    connect(cmdSucVor, &QPushButton::clicked, this, [this] { Suchen(false); });
    connect(cmdSucZur, &QPushButton::clicked, this, [this] { Suchen(true); });
    connect(txtSucMus, &QLineEdit::returnPressed, this, [this] { Suchen(false); });
    connect(cmdFlaVor, &QPushButton::clicked, this, [this] { bilZei->flankeSpringen(false); });
    connect(cmdFlaZur, &QPushButton::clicked, this, [this] { bilZei->flankeSpringen(true); });
    SchKno();
}

int frmZeiVer::bilder() const
{
    return bilZei->bilder();
}

QDateTime frmZeiVer::wandZeit(qint64 us) const
{
    return wandAb_.addMSecs((us - monAb_) / 1000);
}

void frmZeiVer::Takt()
{
    if (sch_->laeuft())
        prgSch->setValue(int(sch_->anteil() * 1000));
    if (!isVisible() || !bilZei->live())
        return;
    // Live: a frame when something was recorded or a side runs; else the
    // axis creeps on at a few frames a second.
    const bool neu = auf_.stand() != stand_ || mod_.ein().laeuft() || mod_.aus().laeuft();
    if (neu || ++leer_ >= 8) {
        stand_ = auf_.stand();
        leer_ = 0;
        bilZei->anfordern();
    }
}

void frmZeiVer::KopAkt()
{
    // The view may have moved: what refers to it follows.
    CurAkt();
    MesAkt();
    MesTabAkt();
    const qint64 jetzt = MonUs();
    lblEinSta->setText(AbsTex(QStringLiteral("Eingabe"), AbsBer(auf_.stempel(0), jetzt)));
    lblAusSta->setText(AbsTex(QStringLiteral("Ausgabe"), AbsBer(auf_.stempel(1), jetzt)));
    const QString anz = deutsch().toString(qulonglong(auf_.anzahl() - 1));
    if (auf_.verworfen() == 0) {
        lblDatAb->setText(QStringLiteral("Daten ab %1 (seit das Fenster offen ist) · %2 Änderungen aufgezeichnet")
                              .arg(UhrTex(wandZeit(auf_.datenAb())), anz));
    } else {
        lblDatAb->setText(QStringLiteral("Daten ab %1 · ältere %2 Änderungen verworfen, es bleiben die letzten %3")
                              .arg(UhrTex(wandZeit(auf_.datenAb()), true),
                                   deutsch().toString(qulonglong(auf_.verworfen())),
                                   deutsch().toString(qulonglong(auf_.anzahl()))));
    }
}

void frmZeiVer::CurAkt()
{
    static const char* const kan[4] = {"E0", "E1", "A0", "A1"};
    const auto werte = [this](qint64 c) -> QString {
        const auto i = auf_.index(c);
        if (!i || c > auf_.ende())
            return QStringLiteral(" · keine Daten");
        QString t;
        for (int k = 0; k < 4; ++k)
            t += QStringLiteral(" · %1 = %2").arg(QLatin1String(kan[k]), HexTex(auf_[*i].wert[static_cast<size_t>(k)]));
        return t;
    };
    const std::pair<qint64, qint64> ber = bilZei->bereich();
    const qint64 t0 = ber.first, t1 = ber.second;
    const auto teil = [&](const char* name, qint64 c) -> QString {
        QString t = QStringLiteral("%1: %2 (%3)").arg(QLatin1String(name), ZeiTex(c - bilZei->nullZeit()),
                                                    UhrTex(wandZeit(c), true));
        // The values column shows the cursor's values even when the view
        // has moved away from it: say so.
        if (c < t0 || c > t1)
            t += QStringLiteral(" außerhalb der Ansicht");
        return t + werte(c);
    };
    const auto a = bilZei->cursor(), b = bilZei->cursorB();
    cmdAbZei->setEnabled(a && b && *a != *b);
    cboNul->setToolTip(QStringLiteral("Zeit 0: %1 (Taste N wechselt)").arg(bilZei->nullTex()));
    if (!a && !b) {
        lblCursor->setText(QStringLiteral("Cursor: keiner"));
        return;
    }
    QString text = a ? teil("Cursor A", *a) : QStringLiteral("Cursor A: keiner");
    if (b)
        text += QStringLiteral(" · ") + teil("B", *b);
    if (a && b && *a != *b) {
        const qint64 d = std::llabs(*b - *a);
        text += QStringLiteral(" · Δt = ") + DauTex(d) + QStringLiteral(" · 1/Δt = ") + FrqTex(1e6 / double(d));
    }
    lblCursor->setText(text);
}

void frmZeiVer::cmdPause_Click()
{
    bilZei->liveSet(!bilZei->live());
}

void frmZeiVer::SchKno()
{
    const bool l = sch_->laeuft();
    cmdSchSta->setEnabled(!l);
    spnSchDau->setEnabled(!l);
    cboAusl->setEnabled(!l);
    cmdSchAbb->setEnabled(l);
    cmdVcd->setEnabled(!l);
    cmdCsv->setEnabled(!l);
    cmdSr->setEnabled(!l);
    AusKno();
}

void frmZeiVer::AusKno()
{
    const bool l = sch_->laeuft();
    const int art = cboAusl->currentIndex();
    cboAusBit->setEnabled(!l && (art == 1 || art == 2));
    txtAusMus->setEnabled(!l && art == 3);
    spnAusVor->setEnabled(!l && art != 0);
    spnAusWar->setEnabled(!l && art != 0);
}

void frmZeiVer::cmdAllZei_Click()
{
    bilZei->bereichSet(auf_.datenAb(), std::max(auf_.ende(), auf_.datenAb() + 1000));
}

void frmZeiVer::cmdSchSta_Click()
{
    const qint64 dauer = qint64(std::llround(spnSchDau->value() * 10)) * 100'000;
    SchAusl ausl;
    ausl.art = SchAusl::Art(std::clamp(cboAusl->currentIndex(), 0, 3));
    ausl.bit = cboAusBit->currentIndex();
    ausl.vorProzent = spnAusVor->value();
    ausl.wartenUs = qint64(std::llround(spnAusWar->value() * 10)) * 100'000;
    if (ausl.art == SchAusl::Art::Muster) {
        uint32_t w = 0, m = 0;
        if (!MusLes(txtAusMus->text(), 2, w, m) || m == 0) {
            umg_.Melden(this,
                        QStringLiteral("Das Muster „%1“ ist ungültig.\r\n\r\nJe Kanal acht Zeichen, Bit 7 zuerst: "
                                       "1 = an, 0 = aus, x = beliebig; erst E0, dann E1, durch ein Leerzeichen "
                                       "getrennt, z. B. „xxxxxx1x 0xxxxxxx“.")
                            .arg(txtAusMus->text()),
                        MelStiOk, QStringLiteral("Hinweis"));
            return;
        }
        ausl.muster = uint16_t(w);
        ausl.maske = uint16_t(m);
    }
    switch (sch_->starten(dauer, ausl)) {
    case SchAuf::Start::Ok:
        break;
    case SchAuf::Start::Belegt:
        umg_.Melden(this,
                         QStringLiteral("Die Schnittstelle ist gerade belegt, zum Beispiel vom Verdrahtungstest. "
                                        "Die Schnellaufzeichnung kann erst danach starten."),
                         MelStiOk, QStringLiteral("Hinweis"));
        return;
    case SchAuf::Start::Laeuft:
    case SchAuf::Start::Dauer:
        return;  // the controls allow neither
    }
    prgSch->setValue(0);
    lblSchErg->setText(ausl.art == SchAusl::Art::Sofort
                           ? QStringLiteral("Schnellaufzeichnung läuft: die Schnittstelle gehört ihr allein, "
                                            "der Automatikbetrieb ruht.")
                           : QStringLiteral("Schnellaufzeichnung wartet auf den Auslöser: die Schnittstelle gehört "
                                            "ihr allein, der Automatikbetrieb ruht."));
    SchKno();
    emit busBelegt(true);
}

void frmZeiVer::cmdSchAbb_Click()
{
    sch_->abbrechen();
}

void frmZeiVer::SchFer(const SchErg& erg)
{
    for (const ZeiPun& p : erg.pun)
        auf_.probe(p.us, p.wert);
    auf_.stempelNeu();  // the rest of the sides is no interval of theirs
    if (!erg.pun.empty())
        auf_.probe(erg.bisUs, erg.pun.back().wert);
    if (erg.ausgeloest && !erg.pun.empty() && cboAusl->currentIndex() != 0)
        auf_.marke({erg.auslUs, MarArt::Ausloeser, 0, QString()});
    schAb_ = erg.abUs;
    schBis_ = erg.bisUs;
    schRate_ = erg.rateHz;
    const double sek = double(erg.bisUs - erg.abUs) / 1e6;
    const double rate = erg.rateHz;
    const QLocale& d = deutsch();
    QString wie = erg.abgebrochen ? QStringLiteral(" abgebrochen") : QString();
    if (erg.zeitAus)
        wie = QStringLiteral(": kein Auslöser in %1 s, gezeigt ist die Zeit davor").arg(d.toString(spnAusWar->value(), 'f', 1));
    lblSchErg->setText(
        QStringLiteral("Schnellaufzeichnung%1: %2 Lesungen von E0 und E1, %3 s gezeigt, %4 je Sekunde "
                       "(%5 % der Grenze einer ISA- oder LPC-Schnittstelle von %6 je Sekunde bei 1 µs je "
                       "Portzugriff) · %7 Änderungen%8")
            .arg(wie, d.toString(qlonglong(erg.lesungen)), d.toString(sek, 'f', 2),
                 d.toString(qlonglong(std::llround(rate))), d.toString(100.0 * rate / SchAuf::GreIsa, 'f', 1),
                 d.toString(qlonglong(std::llround(SchAuf::GreIsa))),
                 d.toString(qlonglong(erg.pun.empty() ? 0 : erg.pun.size() - 1)),
                 erg.geschrieben ? QStringLiteral(" · %1 Ausgaben geschrieben").arg(d.toString(qulonglong(erg.geschrieben)))
                                 : QString()));
    // A cancelled capture shows how far it came, not a full bar.
    if (!erg.abgebrochen)
        prgSch->setValue(1000);
    SchKno();
    // The capture in the same timeline, shown whole.
    bilZei->bereichSet(erg.abUs, std::max(erg.bisUs, erg.abUs + 1000));
    KopAkt();
    emit busBelegt(false);
}
