// SPDX-License-Identifier: GPL-3.0-or-later
// The Zeitverlauf's measurements and searches: the line for the selected
// strip, the table that keeps the strips the user put into it, and the
// pattern search.
#include "zeitverlauf/frmZeiVer.h"

#include "recording/ZeiAna.h"
#include "shared/MelBox.h"
#include "shared/ProUmg.h"
#include "shared/WerTex.h"
#include "zeitverlauf/ZeiBil.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <tuple>

void frmZeiVer::MesAkt()
{
    if (!mesHin_.isEmpty()) {
        lblMes->setText(mesHin_);
        return;
    }
    const int bit = bilZei->auswahl();
    const auto a = bilZei->cursor(), b = bilZei->cursorB();
    qint64 von = 0, bis = 0;
    QString wo;
    if (a && b && *a != *b) {
        von = std::min(*a, *b);
        bis = std::max(*a, *b);
        wo = QStringLiteral("zwischen den Cursorn");
    } else {
        std::tie(von, bis) = bilZei->bereich();
        wo = QStringLiteral("in der Ansicht");
    }
    const QString name = nam_[size_t(bit)].trimmed();
    lblMes->setText(QStringLiteral("%1%2 %3: %4")
                        .arg(BitLab(bit), name.isEmpty() ? QString() : QStringLiteral(" ") + name, wo,
                             BitMesTex(BitMesBer(auf_, bit, von, std::min(bis, auf_.ende())))));
}

void frmZeiVer::Suchen(bool vor)
{
    uint32_t w = 0, m = 0;
    if (!MusLes(txtSucMus->text(), 4, w, m) || m == 0) {
        umg_.Melden(this,
                    QStringLiteral("Das Suchmuster „%1“ ist ungültig.\r\n\r\nJe Kanal acht Zeichen, Bit 7 zuerst: "
                                   "1 = an, 0 = aus, x = beliebig; die Kanäle E0, E1, A0, A1 der Reihe nach, durch "
                                   "Leerzeichen getrennt, z. B. „xxxxxxx1 xxxxxxxx 1xxxxxxx“.")
                        .arg(txtSucMus->text()),
                    MelStiOk, QStringLiteral("Hinweis"));
        return;
    }
    const auto [t0, t1] = bilZei->bereich();
    const qint64 ab = bilZei->cursor().value_or(vor ? t1 : t0);
    mesHin_.clear();
    if (const auto t = MusSuc(auf_, w, m, ab, vor)) {
        bilZei->springen(*t);
    } else {
        mesHin_ = QStringLiteral("Muster %1 nicht gefunden.").arg(vor ? QStringLiteral("davor") : QStringLiteral("danach"));
        MesAkt();
    }
}


namespace {
const QStringList MesSpa = {QStringLiteral("Spur"),          QStringLiteral("Flanken"),      QStringLiteral("Periode"),
                            QStringLiteral("Frequenz"),      QStringLiteral("Tastgrad"),     QStringLiteral("high kürzest"),
                            QStringLiteral("high längst"),   QStringLiteral("low kürzest"),  QStringLiteral("low längst")};

QString Dau(const std::optional<qint64>& us)
{
    return us ? DauTex(*us) : QStringLiteral("–");
}
}  // namespace

void frmZeiVer::MesTabAuf()
{
    auto* haupt = qobject_cast<QBoxLayout*>(layout());
    lblMesTab = new QLabel(this);
    lblMesTab->setObjectName(QStringLiteral("lblMesTab"));
    tabMes = new QTableWidget(0, int(MesSpa.size()), this);
    tabMes->setObjectName(QStringLiteral("tabMes"));
    tabMes->setAccessibleName(QStringLiteral("Messtabelle"));
    tabMes->setHorizontalHeaderLabels(MesSpa);
    tabMes->verticalHeader()->hide();
    tabMes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabMes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabMes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabMes->setMaximumHeight(6 * tabMes->fontMetrics().height() + 12);
    const int hinter = haupt ? haupt->indexOf(lblMes) + 1 : 0;
    if (haupt) {
        haupt->insertWidget(hinter, lblMesTab);
        haupt->insertWidget(hinter + 1, tabMes);
    }
    lblMesTab->hide();
    tabMes->hide();
    connect(bilZei, &ZeiBil::messen, this, [this] { MesTabUm(bilZei->auswahl()); });
    connect(bilZei, &ZeiBil::cursorGeaendert, this, &frmZeiVer::MesTabAkt);
}

void frmZeiVer::MesTabUm(int bit)
{
    // T puts the selected strip into the table, or takes it out again.
    if (const auto i = std::find(mesBits_.begin(), mesBits_.end(), bit); i != mesBits_.end())
        mesBits_.erase(i);
    else
        mesBits_.push_back(bit);
    mesStand_ = ~uint64_t(0);
    MesTabAkt();
}

void frmZeiVer::MesTabAkt()
{
    // The range is the cursors' where both are set, else the whole
    // recording; moving the view changes nothing here.
    const auto a = bilZei->cursor(), b = bilZei->cursorB();
    const bool zwischen = a && b && *a != *b;
    const qint64 von = zwischen ? std::min(*a, *b) : auf_.datenAb();
    const qint64 bis = zwischen ? std::max(*a, *b) : auf_.ende();
    const uint64_t stand = auf_.stand() ^ uint64_t(von) ^ (uint64_t(bis) << 1);
    if (stand == mesStand_)
        return;
    mesStand_ = stand;
    lblMesTab->setVisible(!mesBits_.empty());
    tabMes->setVisible(!mesBits_.empty());
    lblMesTab->setText(zwischen ? QStringLiteral("Messtabelle zwischen den Cursorn (T nimmt die gewählte Spur auf oder heraus):")
                                : QStringLiteral("Messtabelle über die ganze Aufzeichnung (T nimmt die gewählte Spur auf "
                                                 "oder heraus):"));
    tabMes->setRowCount(int(mesBits_.size()));
    for (size_t r = 0; r < mesBits_.size(); ++r) {
        const int bit = mesBits_[r];
        const BitMes m = BitMesBer(auf_, bit, von, std::min(bis, auf_.ende()));
        const QString name = nam_[size_t(bit)].trimmed();
        const bool per = m.periode && *m.periode > 0;
        const QStringList zellen = {
            BitLab(bit) + (name.isEmpty() ? QString() : QStringLiteral(" ") + name),
            QString::number(m.flanken),
            per ? DauTex(*m.periode) : QStringLiteral("–"),
            per ? FrqTex(1e6 / double(*m.periode)) : QStringLiteral("–"),
            per && m.tastgrad ? QLocale(QLocale::German).toString(*m.tastgrad * 100.0, 'f', 1) + QStringLiteral(" %")
                              : QStringLiteral("–"),
            Dau(m.hochMin), Dau(m.hochMax), Dau(m.tiefMin), Dau(m.tiefMax)};
        for (int s = 0; s < zellen.size(); ++s) {
            auto* z = tabMes->item(int(r), s);
            if (!z)
                tabMes->setItem(int(r), s, z = new QTableWidgetItem);
            z->setText(zellen[s]);
        }
    }
}
