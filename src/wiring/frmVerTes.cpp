// SPDX-License-Identifier: GPL-3.0-or-later
#include "wiring/frmVerTes.h"

#include "shared/FenHil.h"
#include "shared/Schrift.h"
#include "shared/ZugPuf.h"
#include "wiring/VerLau.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString LeiZei(int lei)
{
    return QStringLiteral("%1 → E%2.%3").arg(VerLeiNam(lei)).arg(lei / 8).arg(lei % 8);
}

const char* const AnsEig = "yrnAnsage";
const char* const NeuEig = "yrnAnsNeu";

// The summary line, for a screen reader a notification named by its text.
// At the end of a run it gets the focus, which a reader says; a run that
// is cancelled shows it anew as a notice.
class AnsZug : public QAccessibleWidget {
public:
    explicit AnsZug(QLabel* w) : QAccessibleWidget(w, QAccessible::Notification) {}
    // Before the first run it holds no news: a plain text, which a reader
    // does not present on its own when the dialog opens.
    QAccessible::Role role() const override
    {
        return widget()->property(NeuEig).toBool() ? QAccessible::Notification : QAccessible::StaticText;
    }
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

// Says the summary: the line is shown anew.
void AnsSag(QLabel* lbl)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent name(lbl, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent zeigen(lbl, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&zeigen);
}

}  // namespace

frmVerTes::frmVerTes(KanMod& mod, QWidget* parent, int takt)
    : QDialog(parent), lau_(new VerLau(mod, takt, this))
{
    setObjectName(QStringLiteral("frmVerTes"));
    setWindowTitle(QStringLiteral("Verdrahtungstest"));
    setFont(Arial(9));

    auto* haupt = new QVBoxLayout(this);
    lblVerHin = new QLabel(
        QStringLiteral("Für den Test gehört ein Prüfstecker auf das Modul, der jeden Ausgang mit dem Eingang "
                       "gleicher Nummer verbindet: A0.0 mit E0.0 bis A0.7 mit E0.7 und A1.0 mit E1.0 bis A1.7 "
                       "mit E1.7.\n\nDer Test schaltet nacheinander eine einzelne 1 und eine einzelne 0 auf jede "
                       "der 16 Ausgangsleitungen und liest nach jedem Schritt die Eingänge zurück. Danach zeigen "
                       "die Ausgänge wieder ihre alten Werte; ein laufender Automatikbetrieb ruht während des "
                       "Tests.\n\nEine Leitung, die immer 1 liest, kann auf 1 liegen oder offen sein: offene "
                       "Eingänge des Moduls lesen 1."),
        this);
    lblVerHin->setObjectName(QStringLiteral("lblVerHin"));
    lblVerHin->setWordWrap(true);
    lblVerHin->setFixedWidth(470);
    haupt->addWidget(lblVerHin);

    prgVer = new QProgressBar(this);
    prgVer->setObjectName(QStringLiteral("prgVer"));
    prgVer->setRange(0, lau_->gesamt());
    prgVer->setValue(0);
    prgVer->setFormat(QStringLiteral("Schritt %v von %m"));
    prgVer->setAccessibleName(QStringLiteral("Fortschritt des Tests"));
    haupt->addWidget(prgVer);

    lstVerBer = new QTreeWidget(this);
    lstVerBer->setObjectName(QStringLiteral("lstVerBer"));
    lstVerBer->setHeaderLabels({QStringLiteral("Leitung"), QStringLiteral("Ergebnis")});
    lstVerBer->setRootIsDecorated(false);
    lstVerBer->setAccessibleName(QStringLiteral("Ergebnis je Leitung"));
    for (int i = 0; i < VerLeiAnz; ++i) {
        auto* it = new QTreeWidgetItem(lstVerBer, {LeiZei(i), QStringLiteral("–")});
        // A result to read, nothing to tick.
        it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    lstVerBer->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // All 16 rows at once, without a scroll bar.
    const int zeile = lstVerBer->sizeHintForRow(0);
    lstVerBer->setMinimumHeight(zeile * VerLeiAnz + lstVerBer->header()->sizeHint().height() + 6);
    haupt->addWidget(lstVerBer);

    // Marked before it has a text: its interface for a screen reader is
    // made at the first change and kept.
    static const bool fabrik = (QAccessible::installFactory(AnsFab), true);
    Q_UNUSED(fabrik);
    lblVerSum = new QLabel(this);
    lblVerSum->setProperty(AnsEig, true);
    lblVerSum->setObjectName(QStringLiteral("lblVerSum"));
    lblVerSum->setFont(Arial(9, true));
    lblVerSum->setWordWrap(true);
    lblVerSum->setText(QStringLiteral("Noch kein Ergebnis."));
    lblVerSum->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    haupt->addWidget(lblVerSum);

    auto* knoepfe = new QHBoxLayout;
    cmdVerSta = FenKnoLay(this, knoepfe, QStringLiteral("&Starten"), QStringLiteral("cmdVerSta"));
    cmdVerKop = FenKnoLay(this, knoepfe, QStringLiteral("&Kopieren"), QStringLiteral("cmdVerKop"));
    knoepfe->addStretch();
    cmdVerSch = FenKnoLay(this, knoepfe, QStringLiteral("S&chließen"), QStringLiteral("cmdVerSch"));
    cmdVerSta->setDefault(true);
    cmdVerKop->setEnabled(false);
    cmdVerKop->setToolTip(QStringLiteral("Das Ergebnis als Text in die Zwischenablage"));
    haupt->addLayout(knoepfe);

    connect(cmdVerSta, &QPushButton::clicked, this, &frmVerTes::cmdVerSta_Click);
    connect(cmdVerKop, &QPushButton::clicked, this, &frmVerTes::cmdVerKop_Click);
    connect(cmdVerSch, &QPushButton::clicked, this, &frmVerTes::reject);
    connect(lau_, &VerLau::schrittGelaufen, prgVer, &QProgressBar::setValue);
    connect(lau_, &VerLau::beendet, this, [this](const VerBer& ber) {
        BerZei(ber);
        KnoZei();
    });
    connect(lau_, &VerLau::abgebrochen, this, [this] {
        lblVerSum->setText(QStringLiteral("Abgebrochen. Die Ausgänge zeigen wieder ihre alten Werte."));
        KnoZei();
        AnsSag(lblVerSum);
    });
}

frmVerTes::~frmVerTes() = default;

void frmVerTes::cmdVerSta_Click()
{
    if (lau_->laeuft()) {
        lau_->abbrechen();
        return;
    }
    if (const QString grund = startSperre ? startSperre() : QString(); !grund.isEmpty()) {
        lblVerSum->setText(grund);
        return;
    }
    for (int i = 0; i < VerLeiAnz; ++i) {
        QTreeWidgetItem* it = lstVerBer->topLevelItem(i);
        it->setText(1, QStringLiteral("–"));
        it->setForeground(1, palette().text());
    }
    prgVer->setValue(0);
    lblVerSum->setProperty(NeuEig, true);
    lblVerSum->setText(QStringLiteral("Test läuft …"));
    cmdVerKop->setEnabled(false);
    lau_->starten();
    KnoZei();
    // While it runs the focus waits on "Abbrechen", so that the move to the
    // summary at the end is a change of focus, which a screen reader says.
    if (isActiveWindow())
        cmdVerSta->setFocus(Qt::OtherFocusReason);
}

void frmVerTes::KnoZei()
{
    const bool lauf = lau_->laeuft();
    cmdVerSta->setText(lauf ? QStringLiteral("&Abbrechen") : QStringLiteral("&Starten"));
    cmdVerSch->setEnabled(!lauf);
}

void frmVerTes::BerZei(const VerBer& ber)
{
    for (int i = 0; i < VerLeiAnz; ++i) {
        const VerLei& l = ber[static_cast<size_t>(i)];
        QTreeWidgetItem* it = lstVerBer->topLevelItem(i);
        it->setText(1, VerTex(l));
        it->setForeground(1, l.zus == VerZus::InOrd ? QColor(0, 128, 0) : QColor(192, 0, 0));
    }
    lblVerSum->setText(VerSum(ber));
    cmdVerKop->setEnabled(true);
    // The summary is announced: the focus goes to it, once the last changes
    // of the run are out; the list carries it too, for whoever comes back to
    // the list.
    lstVerBer->setAccessibleDescription(lblVerSum->text());
    ZugPufLee();
    if (isActiveWindow())
        lblVerSum->setFocus(Qt::OtherFocusReason);
}

QString frmVerTes::BerTex() const
{
    QString t = windowTitle() + QLatin1Char('\n');
    for (int i = 0; i < VerLeiAnz; ++i) {
        const QTreeWidgetItem* it = lstVerBer->topLevelItem(i);
        t += it->text(0) + QStringLiteral(": ") + it->text(1) + QLatin1Char('\n');
    }
    return t + lblVerSum->text() + QLatin1Char('\n');
}

void frmVerTes::cmdVerKop_Click()
{
    if (QClipboard* ab = QGuiApplication::clipboard())
        ab->setText(BerTex());
}

void frmVerTes::reject()
{
    // While the test runs, Esc and the window's close button end the test;
    // a second press closes the dialog.
    if (lau_->laeuft()) {
        lau_->abbrechen();
        return;
    }
    QDialog::reject();
}
