// SPDX-License-Identifier: GPL-3.0-or-later
// The step table of the program window: its cells built from the program,
// edits of cells and keys turned into undoable changes.
#include "programmfen/frmAblPro.h"

#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "programm/AblSpr.h"
#include "programmfen/AblPla.h"
#include "shared/Farben.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

// Fills the step table from the program and turns edits of cells and keys back into a changed
// program. No edit writes to pro_ directly: it changes a copy and gives it to aendern, whose undo
// step calls programmSetzen, which takes over the program and rebuilds table and chart. While
// TabAuf fills the cells aufbau_ is set, so that ZelAen can tell these writes from the user's.
// Display and editing share one mapping from column to bit: the first output column is bit 7
// (A0.7), the ninth bit 15 (A1.7).
uint16_t frmAblPro::BitVon(int spalte)
{
    // Columns A0.7 … A0.0, then A1.7 … A1.0.
    const int i = spalte - frmAblPro::SpAus;
    return uint16_t(1u << (i < 8 ? 7 - i : 15 - (i - 8)));
}

// Must follow the same order as BitVon: the ninth column (i = 8) is "A1.7", the last (i = 15)
// "A1.0".
QString frmAblPro::BitNam(int spalte)
{
    const int i = spalte - frmAblPro::SpAus;
    return QStringLiteral("A%1.%2").arg(i < 8 ? 0 : 1).arg(i < 8 ? 7 - i : 15 - i);
}

// Used by undo, redo, opening and starting anew; it records no undo step itself. pro_ comes first
// because the rest reads it, and the runner gets the program before the chart, which marks active
// steps only when both are equal.
void frmAblPro::programmSetzen(const AblPro& p)
{
    pro_ = p;
    Bereit();
    TabAuf();
    plaAbl->programmSet(pro_);
}

void frmAblPro::TabAuf()
{
    // Setting items emits change signals; without this flag ZelAen would take them for edits by
    // the user.
    aufbau_ = true;
    const int zeile = tabSch->currentRow();
    const int spalte = std::max(0, tabSch->currentColumn());
    const int n = int(pro_.schritte.size());
    tabSch->setRowCount(n);
    for (int z = 0; z < n; ++z) {
        const AblSch& s = pro_.schritte[size_t(z)];
        // Makes a cell that can be selected but not typed into. The table owns the item and
        // deletes the one it replaces, so pointers to old items are invalid after a rebuild.
        auto fest = [&](int sp, const QString& text) {
            auto* it = new QTableWidgetItem(text);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            tabSch->setItem(z, sp, it);
            return it;
        };
        fest(SpNr, QString::number(z + 1));
        fest(SpZeit, QString())->setData(Qt::AccessibleTextRole, QStringLiteral("Zeit: Schritt nicht aktiv"));
        for (int sp = SpAus; sp < SpUeb; ++sp) {
            const uint16_t bit = BitVon(sp);
            // maske tells whether the step touches the output at all, werte to what: without the
            // mask bit the cell shows a dash, whatever werte holds.
            const bool gesetzt = s.aus.maske & bit;
            const bool an = s.aus.werte & bit;
            QTableWidgetItem* it = fest(sp, !gesetzt ? QStringLiteral("–") : an ? QStringLiteral("1") : QStringLiteral("0"));
            it->setTextAlignment(Qt::AlignCenter);
            it->setBackground(!gesetzt ? FarHelGra : an ? PalFar(FarBla) : PalFar(FarWei));
            it->setForeground(gesetzt && an ? PalFar(FarWei) : PalFar(0));
            it->setData(Qt::AccessibleTextRole, QStringLiteral("%1: %2").arg(
                BitNam(sp), !gesetzt ? QStringLiteral("unverändert") : an ? QStringLiteral("ein") : QStringLiteral("aus")));
        }
        // A step chain has its sequel in each way out: no Folge cell.
        const bool kette = pro_.version == 2;
        for (const auto& [sp, text] : {std::pair{SpUeb, kette ? AblTraTex(s.tra) : AblUebTex(s.ueb)},
                                       std::pair{SpFol, kette ? QString() : AblFolTex(s.fol)},
                                       std::pair{SpKom, s.kommentar}, std::pair{SpAkt, AblAktTex(pro_, s.akt)}}) {
            auto* it = new QTableWidgetItem(text);
            // Whether a cell can be edited is settled when it is built, and eventFilter later asks
            // this flag.
            const bool frei = !lau_.aktiv() && !(kette && sp == SpFol);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (frei ? Qt::ItemIsEditable : Qt::ItemFlags()));
            tabSch->setItem(z, sp, it);
        }
    }
    // A step chain has its sequel in each way out; actions only it has.
    tabSch->setColumnHidden(SpFol, pro_.version == 2);
    // Deleting may have removed the former row: row 5 of a table now 3 long becomes 2, and no row
    // (-1) becomes 0.
    if (n > 0)
        tabSch->setCurrentCell(std::clamp(zeile, 0, n - 1), spalte);
    txtSic->setText(AblAusTex(pro_.sicher));
    aufbau_ = false;
    ZeiAkt();
    FreAkt();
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
    // An empty text does not convert, so opening and leaving the cell keeps a version 1 program as
    // it is.
    if (sp == SpAkt && neu.version == 1 && !it->text().trimmed().isEmpty()) {
        // Actions make the program a step chain; what it did stays.
        ok = AblProZuKet(neu, &grund);
    }
    // The version is asked again here because the conversion may just have changed it. It may also
    // have rebuilt the steps, so the version 2 branches look the step up anew instead of using s.
    if (!ok)
        ;
    else if (sp == SpUeb && neu.version == 2)
        ok = AblTraLes(it->text(), neu, lau_.namen(), neu.schritte[size_t(z)].tra, &grund);
    else if (sp == SpAkt && neu.version == 2)
        ok = AblAktLes(it->text(), neu, lau_.namen(), neu.schritte[size_t(z)].akt, &grund);
    else if (sp == SpAkt)
        ok = true;  // nothing typed into a program without actions
    else if (sp == SpUeb)
        ok = AblUebLes(it->text(), s.ueb, &grund);
    else if (sp == SpFol)
        ok = AblFolLes(it->text(), s.fol, &grund);
    else if (sp == SpKom)
        s.kommentar = it->text().simplified();  // one line in the file
    else
        return;
    // After the editor has closed: a message box would fight it for the focus.
    QTimer::singleShot(0, this, [this, ok, neu, grund, z, sp] {
        // The lambda works on copies and on row and column, not on the item, which a rebuild would
        // delete. On an error the rebuild puts the old text back.
        if (!ok) {
            Melden(QStringLiteral("Schritt %1, %2: %3 Die Änderung wurde nicht übernommen.")
                       .arg(z + 1)
                       .arg(sp == SpUeb   ? QStringLiteral("Übergang")
                            : sp == SpAkt ? QStringLiteral("Aktionen")
                                          : QStringLiteral("Folge"),
                            grund));
            TabAuf();
            return;
        }
        aendern(neu, QStringLiteral("Schritt %1 bearbeiten").arg(z + 1));
        // Also needed when aendern finds no difference: the text may be typed differently but mean
        // the same, and the cell should show the program's own spelling.
        TabAuf();
    });
}

void frmAblPro::SicAen()
{
    AblAus a;
    QString grund;
    // Parsed into a separate value, so a faulty text leaves the program alone; the field gets its
    // old text back before the message appears.
    if (!AblAusLes(txtSic->text(), a, &grund)) {
        txtSic->setText(AblAusTex(pro_.sicher));
        Melden(QStringLiteral("Sicherer Zustand: %1 Die Änderung wurde nicht übernommen.").arg(grund));
        return;
    }
    AblPro neu = pro_;
    neu.sicher = a;
    aendern(neu, QStringLiteral("Sicheren Zustand ändern"));
}

// Steps an output through dash, 1, 0 and back to dash. Here bit is a table column, not a bit
// number.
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
        // The value bit is already 0 at this point, so an untouched output leaves no value behind
        // that would make equal programs compare as different.
        a.maske &= uint16_t(~b);
    }
    aendern(neu, QStringLiteral("%1 in Schritt %2").arg(BitNam(bit)).arg(schritt + 1));
}

bool frmAblPro::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress)
        return QWidget::eventFilter(obj, ev);
    auto* t = static_cast<QKeyEvent*>(ev);
    const bool eingabe = (t->key() == Qt::Key_Return || t->key() == Qt::Key_Enter) && t->modifiers() == Qt::NoModifier;
    // Return triggers the focused button as Space does; true stops the key from being handled a
    // second time.
    if (auto* k = qobject_cast<QPushButton*>(obj); k && eingabe) {
        k->click();
        return true;
    }
    // Keys of an open cell editor go to the editor; a Return it passes on
    // while it closes is no request to edit again.
    const QWidget* fokus = QApplication::focusWidget();
    if (obj != tabSch || (fokus && fokus != tabSch && tabSch->isAncestorOf(fokus)))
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
            // "1" sets both bits, "0" sets the mask and clears the value, "-" clears both: the
            // same three states as in AusWec, reached directly. Typing the value already there
            // leaves no undo step.
            a.maske = tex == QLatin1String("-") ? uint16_t(a.maske & ~b) : uint16_t(a.maske | b);
            a.werte = tex == QLatin1String("1") ? uint16_t(a.werte | b) : uint16_t(a.werte & ~b);
            aendern(neu, QStringLiteral("%1 in Schritt %2").arg(BitNam(sp)).arg(z + 1));
            return true;
        }
    }
    if (eingabe && (sp == SpUeb || sp == SpFol || sp == SpKom || sp == SpAkt) && z >= 0 && !lau_.aktiv()
        && (tabSch->item(z, sp)->flags() & Qt::ItemIsEditable)) {
        // The flag check above leaves out the Folge cell of a step chain, which can't be edited.
        tabSch->editItem(tabSch->item(z, sp));
        return true;
    }
    return QWidget::eventFilter(obj, ev);
}
