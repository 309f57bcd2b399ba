// SPDX-License-Identifier: GPL-3.0-or-later
#include "wiring/frmVerTes.h"

#include "shared/FenHil.h"
#include "shared/Schrift.h"
#include "wiring/VerLau.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString LeiZei(int lei)
{
    return QStringLiteral("%1 → E%2.%3").arg(VerLeiNam(lei)).arg(lei / 8).arg(lei % 8);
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

    lblVerSum = new QLabel(QStringLiteral("Noch kein Ergebnis."), this);
    lblVerSum->setObjectName(QStringLiteral("lblVerSum"));
    lblVerSum->setFont(Arial(9, true));
    lblVerSum->setWordWrap(true);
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
    lblVerSum->setText(QStringLiteral("Test läuft …"));
    cmdVerKop->setEnabled(false);
    lau_->starten();
    KnoZei();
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
    // The result is announced: the focus goes to it, and a screen reader
    // says the summary with it.
    lstVerBer->setAccessibleDescription(lblVerSum->text());
    if (isActiveWindow())
        lstVerBer->setFocus(Qt::OtherFocusReason);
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
