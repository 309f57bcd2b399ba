// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmfen/AblPla.h"

#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "programm/AblSpr.h"
#include "shared/Farben.h"
#include "shared/SicSpe.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <algorithm>
#include <set>

namespace {

// Lays a program out on a grid of columns and rows and paints it as a chart on the screen, into an
// SVG or PDF file or on a printer. programmSet keeps a copy of the program and has auslegen turn
// its steps into ways out with 0-based targets and into grid positions. kasten converts a position
// to pixels, and painting, layout of lines and mouse clicks all rely on it. malen reads only this
// prepared data, plus the running state it asks of the runner at that moment, so auslegen must
// have run for the current program first.
constexpr int Ran = 20;    // margin
constexpr int KasB = 120;  // step box
constexpr int KasH = 40;
// A column holds the box of 120, a gap of 14 and the action block of 300 - 120 - 40 = 140; what is
// left separates it from the next column.
constexpr int SpaB = 300;   // column
constexpr int ZeiH = 104;   // row
constexpr int WegAb = 110;  // alternatives side by side in one column
constexpr int BalY = 30;    // bar below the box
constexpr int DopY = 18;    // double line below the bar

// The ellipsis counts towards n: with n = 24 a text of 30 characters becomes 23 characters and the
// ellipsis.
QString Kurz(const QString& t, int n) { return t.size() > n ? t.left(n - 1) + QStringLiteral("…") : t; }

}  // namespace

// The runner is kept as a reference and asked on each painting, so it has to outlive this widget.
AblPla::AblPla(const AblLau& lau, QWidget* parent) : QWidget(parent), lau_(lau)
{
    setObjectName(QStringLiteral("plaAbl"));
    setAccessibleName(QStringLiteral("Ablaufplan"));
    setAccessibleDescription(
        QStringLiteral("Das Programm als Schrittkette; ein Klick auf einen Schritt wählt seine Zeile."));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // malen whitens only the chart's own size; the palette covers the rest when the widget is
    // larger than that.
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void AblPla::programmSet(const AblPro& p)
{
    // An unchanged program keeps its layout. The test for empty wege_ lets the first call through
    // even when the new program equals the default one in pro_; otherwise its size would never be
    // worked out.
    if (p == pro_ && !wege_.empty())
        return;
    pro_ = p;
    auslegen();
    // The order counts: auslegen sets gro_, which is both the new size here and the sizeHint a
    // surrounding layout asks for.
    resize(gro_);
    updateGeometry();
    update();
}

void AblPla::auslegen()
{
    const int n = int(pro_.schritte.size());
    wege_.assign(size_t(n), {});
    aktionen_.assign(size_t(n), {});
    // A version 1 program is drawn as the step chain it equals; a loop is
    // a way back with its count.
    AblPro k = pro_;
    // Only the copy k is converted; pro_ stays as the user wrote it. k is read with the same index
    // as pro_ below, so the conversion has to keep number and order of the steps. Where it fails,
    // the ways are taken from the version 1 fields instead.
    const bool kette = AblProZuKet(k, nullptr);
    for (int i = 0; i < n; ++i) {
        const AblSch& s = pro_.schritte[size_t(i)];
        QStringList akt;
        // The low byte of the mask belongs to A0, the high byte to A1, as in BitVon. A byte
        // without a mask bit is left out, so a mask of 0x0100 shows just the A1 part.
        if (s.aus.maske & 0x00FF)
            akt << QStringLiteral("A0=") + AblAusKan(s.aus, 0);
        if (s.aus.maske & 0xFF00)
            akt << QStringLiteral("A1=") + AblAusKan(s.aus, 1);
        if (!s.akt.empty())
            akt << AblAktTex(pro_, s.akt);
        aktionen_[size_t(i)] = akt.join(u' ');
        if (!kette) {
            Weg w;
            w.bed = AblUebTex(s.ueb).remove(QRegularExpression(QStringLiteral("^wenn ")));
            if (s.fol.art == AblFolArt::Schleife) {
                // A loop's way back is a label, not a target: anz = 3 and ziel = 2 give "3 × ab
                // 2". So the layout sees only the step after the loop as a target.
                w.pfeil = QStringLiteral("%1 × ab %2").arg(s.fol.anz).arg(s.fol.ziel);
                if (i + 1 < n)
                    w.ziele = {i + 1};
            } else if (s.fol.art == AblFolArt::Sprung) {
                // The program numbers steps from 1, the chart's lists from 0: target 4 is index 3.
                w.ziele = {s.fol.ziel - 1};
            } else if (s.fol.art == AblFolArt::Weiter && i + 1 < n) {
                // For the last step ziele stays empty, which malen shows as "Ende".
                w.ziele = {i + 1};
            }
            wege_[size_t(i)].push_back(w);
            continue;
        }
        for (const AblTra& t : k.schritte[size_t(i)].tra) {
            Weg w;
            // A plain waiting time is written from its value, other conditions with their own
            // text.
            w.bed = t.nach && t.bed.rpn.size() == 1 ? QStringLiteral("T >= ") + AblForDauTex(t.bed.rpn[0].wert)
                                                    : t.bed.text;
            w.parallel = t.art == AblTraArt::Parallel;
            if (t.art == AblTraArt::Weiter && i + 1 < n)
                w.ziele = {i + 1};
            else if (t.art == AblTraArt::Sprung || t.art == AblTraArt::Parallel)
                for (int z : t.ziele)
                    w.ziele.push_back(z - 1);
            for (int m : t.mit)
                w.mit.push_back(m - 1);
            wege_[size_t(i)].push_back(w);
        }
    }
    // Rows: the longest way forward from step 1; columns: the main line
    // (to the next step, else the first target) stays, other branches open
    // columns to the right.
    zei_.assign(size_t(n), 0);
    // -1 stands for a step that has no column yet. frei is the next unused column; 0 belongs to
    // the first step.
    spa_.assign(size_t(n), -1);
    int frei = 1;
    if (n > 0)
        spa_[0] = 0;
    for (int i = 0; i < n; ++i) {
        // No earlier step leads here, for instance if only a later one jumps back to it. Such a
        // step opens a column of its own and stays in row 0.
        if (spa_[size_t(i)] < 0)
            spa_[size_t(i)] = frei++;
        // Finds the target that keeps this column. From index 0 with targets 3 and 1, haupt is
        // first 3, then 1, because the next step outranks an earlier find; a later 2 changes
        // nothing.
        int haupt = -1;
        for (const Weg& w : wege_[size_t(i)])
            for (int t : w.ziele)
                if (t == i + 1 || (haupt < 0 && t > i))
                    haupt = haupt == i + 1 ? haupt : t;
        for (const Weg& w : wege_[size_t(i)])
            for (int t : w.ziele) {
                // Ways back and ways to the step itself are left out: they would push rows down
                // without end and move steps whose turn is over.
                if (t <= i || t >= n)
                    continue;
                // One row below this step, and for a join also below the rows its other steps have
                // so far: from row 1 joined with row 3 the target goes to row 4.
                int zeile = zei_[size_t(i)] + 1;
                for (int m : w.mit)
                    if (m >= 0 && m < n)
                        zeile = std::max(zeile, zei_[size_t(m)] + 1);
                zei_[size_t(t)] = std::max(zei_[size_t(t)], zeile);
                if (spa_[size_t(t)] >= 0)
                    continue;
                // The step after a join returns to the leftmost column of the joined ones: from
                // columns 0 and 2 it goes to 0.
                if (!w.mit.empty()) {
                    int s = spa_[size_t(i)];
                    for (int m : w.mit)
                        if (m >= 0 && m < n && spa_[size_t(m)] >= 0)
                            s = std::min(s, spa_[size_t(m)]);
                    spa_[size_t(t)] = s;
                } else {
                    spa_[size_t(t)] = t == haupt ? spa_[size_t(i)] : frei++;
                }
            }
    }
    std::set<std::pair<int, int>> belegt;
    for (int i = 0; i < n; ++i) {
        // Two steps may have ended up in the same cell. The later one moves to a fresh column and
        // keeps its row; as frei lies beyond all columns in use, one move is enough.
        while (belegt.count({spa_[size_t(i)], zei_[size_t(i)]}))
            spa_[size_t(i)] = frei++;
        belegt.insert({spa_[size_t(i)], zei_[size_t(i)]});
    }
    int spalten = 1, zeilen = 1;
    for (int i = 0; i < n; ++i) {
        spalten = std::max(spalten, spa_[size_t(i)] + 1);
        zeilen = std::max(zeilen, zei_[size_t(i)] + 1);
    }
    // Two columns and four rows give 40 + 600 = 640 by 40 + 416 = 456. An empty program still gets
    // one cell, 340 by 144.
    gro_ = QSize(2 * Ran + spalten * SpaB, 2 * Ran + zeilen * ZeiH);
}

// Column 1, row 2 gives the corner 20 + 300 = 320, 20 + 208 = 228. An index outside the layout
// gives an empty rectangle, which contains no point.
QRect AblPla::kasten(int idx) const
{
    if (idx < 0 || size_t(idx) >= spa_.size())
        return {};
    return QRect(Ran + spa_[size_t(idx)] * SpaB, Ran + zei_[size_t(idx)] * ZeiH, KasB, KasH);
}

void AblPla::malen(QPainter& m) const
{
    m.setRenderHint(QPainter::Antialiasing);
    m.fillRect(QRect(QPoint(0, 0), gro_), Qt::white);
    QFont klein = font();
    klein.setPointSizeF(8.5);
    QFont fett = font();
    fett.setBold(true);
    const QPen linie(Qt::black, 1.2);
    // The runner's step numbers fit these boxes only if it holds the same program; otherwise no
    // step is marked as active.
    const bool lauf = lau_.aktiv() && lau_.programm() == pro_;
    const int n = int(pro_.schritte.size());
    for (int i = 0; i < n; ++i) {
        const QRect k = kasten(i);
        const bool aktiv = lauf && lau_.schrittAktiv(i + 1);
        m.setPen(linie);
        m.setBrush(aktiv ? QBrush(FarGel) : QBrush(Qt::white));
        m.drawRect(k);
        if (i == 0)  // the initial step, doubled
            m.drawRect(k.adjusted(4, 4, -4, -4));
        m.setFont(fett);
        m.drawText(k.adjusted(8, 2, -8, -KasH / 2), Qt::AlignLeft | Qt::AlignVCenter, QString::number(i + 1));
        m.setFont(klein);
        m.drawText(k.adjusted(8, KasH / 2 - 4, -8, -2), Qt::AlignLeft | Qt::AlignVCenter,
                   Kurz(pro_.schritte[size_t(i)].kommentar, 24));
        if (!aktionen_[size_t(i)].isEmpty()) {
            // The action block beside the step.
            const QRect a(k.right() + 14, k.top(), SpaB - KasB - 40, KasH);
            // Back to white, or the action block of an active step would take on the box's fill.
            m.setBrush(Qt::white);
            m.drawLine(k.right(), k.center().y(), a.left(), k.center().y());
            m.drawRect(a);
            m.drawText(a.adjusted(5, 2, -5, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                       Kurz(aktionen_[size_t(i)], 80));
        }
        const std::vector<Weg>& wege = wege_[size_t(i)];
        const int cx = k.center().x();
        // Alternatives: each on its own vertical, under its target's column where that is on the next row.
        std::vector<int> xs;
        for (size_t w = 0; w < wege.size(); ++w) {
            // By default the ways stand 110 apart, starting at the middle of the box. From the
            // second on, a way with a single target in the next row and another column moves over
            // that target, so its line can run straight down. The step of at least 40 from the one
            // before keeps order and bars apart.
            int x = cx + int(w) * WegAb;
            if (w > 0 && wege[w].ziele.size() == 1 && !wege[w].parallel && wege[w].ziele[0] > i && wege[w].ziele[0] < n
                && zei_[size_t(wege[w].ziele[0])] == zei_[size_t(i)] + 1
                && spa_[size_t(wege[w].ziele[0])] != spa_[size_t(i)])
                x = kasten(wege[w].ziele[0]).center().x();
            xs.push_back(std::max(x, xs.empty() ? x : xs.back() + 40));
        }
        m.setPen(linie);
        int yAb = k.bottom();
        if (wege.size() > 1) {
            yAb = k.bottom() + 10;
            m.drawLine(cx, k.bottom(), cx, yAb);
            m.drawLine(cx, yAb, xs.back(), yAb);  // a single line: one of them is taken
        }
        for (size_t w = 0; w < wege.size(); ++w) {
            const Weg& g = wege[w];
            int x = xs[w];
            int yBal = k.bottom() + BalY;
            // A join is drawn once, by its first step: a double line under all its steps.
            if (!g.mit.empty()) {
                // If indices 1 and 2 are joined, step 1 draws the join, and step 2 finds erst = 1
                // and skips it.
                int erst = i;
                for (int s : g.mit)
                    erst = std::min(erst, s);
                if (erst != i)
                    continue;
                // The double line lies 12 below the lowest of the joined boxes and spans their
                // centres, as the steps may be in different rows.
                int unten = k.bottom(), links = cx, rechts = cx;
                for (int s : g.mit)
                    if (s >= 0 && s < n) {
                        const QRect q = kasten(s);
                        unten = std::max(unten, q.bottom());
                        links = std::min(links, q.center().x());
                        rechts = std::max(rechts, q.center().x());
                    }
                const int yJ = unten + 12;
                for (int s : g.mit)
                    if (s >= 0 && s < n)
                        m.drawLine(kasten(s).center().x(), kasten(s).bottom(), kasten(s).center().x(), yJ);
                m.drawLine(x, yAb, x, yJ);
                m.drawLine(links - 10, yJ, rechts + 10, yJ);
                m.drawLine(links - 10, yJ + 4, rechts + 10, yJ + 4);
                // From here on the way starts under the double line at its left end, and its bar
                // moves down by the same measure.
                yAb = yJ + 4;
                yBal = yJ + 18;
                x = links;
            }
            m.drawLine(x, yAb, x, yBal);
            // The bar: green while its condition holds, red while not.
            QColor farbe = Qt::black;
            // The runner is asked by step number and by the position of the way, so wege_ must
            // keep the order of the ways in the program.
            if (lauf && lau_.schrittAktiv(i + 1))
                farbe = lau_.uebGilt(i + 1, int(w)) ? QColor(0, 150, 0) : QColor(200, 0, 0);
            m.setPen(QPen(farbe, 3));
            m.drawLine(x - 10, yBal, x + 10, yBal);
            m.setPen(farbe);
            m.setFont(klein);
            // The condition gets the room up to the next way, 110 - 16 = 94 at the usual distance.
            // The last way gets what is left of the column: from the box's middle, 300 - 59 - 20 =
            // 221. It is cut with an ellipsis but gets at least 60.
            const int breite =
                w + 1 < wege.size() ? xs[w + 1] - x - 16 : SpaB - (x - (Ran + spa_[size_t(i)] * SpaB)) - 20;
            m.drawText(QRect(x + 14, yBal - 9, std::max(breite, 60), 18), Qt::AlignLeft | Qt::AlignVCenter,
                       m.fontMetrics().elidedText(g.bed, Qt::ElideRight, std::max(breite, 60)));
            m.setPen(linie);
            // Where the way leads: a line into the box below, a double line
            // into simultaneous branches, else an arrow with the number.
            const int yRow = Ran + (zei_[size_t(i)] + 1) * ZeiH;
            // True for a later step whose box begins below this bar. Ways back fail it, and so
            // does a target above the bar of a low join; these get an arrow instead of a line.
            auto darunter = [&](int t) {
                return t > i && t < n && zei_[size_t(t)] * ZeiH + Ran >= yBal && kasten(t).top() > yBal;
            };
            if (g.parallel && std::all_of(g.ziele.begin(), g.ziele.end(), darunter)) {
                const int yP = yBal + DopY;
                // The double line starts out at the way's own x, so it meets the vertical even if
                // all branches lie to one side.
                int links = x, rechts = x;
                for (int t : g.ziele) {
                    links = std::min(links, kasten(t).center().x());
                    rechts = std::max(rechts, kasten(t).center().x());
                }
                m.drawLine(x, yBal, x, yP);
                m.drawLine(links - 10, yP, rechts + 10, yP);
                m.drawLine(links - 10, yP + 4, rechts + 10, yP + 4);
                for (int t : g.ziele)
                    m.drawLine(kasten(t).center().x(), yP + 4, kasten(t).center().x(), kasten(t).top());
            } else if (g.ziele.size() == 1 && g.pfeil.isEmpty() && darunter(g.ziele[0])
                       && kasten(g.ziele[0]).center().x() == x) {
                // A plain line needs the target exactly under the bar. A target in another column
                // gets the arrow, so no slanting line crosses the chart.
                m.drawLine(x, yBal, x, kasten(g.ziele[0]).top());
            } else {
                QStringList z;
                for (int t : g.ziele)
                    z << QString::number(t + 1);
                // Results are "↺ 3 × ab 2" for a loop, "Ende" without a target, "→ 4" for a jump
                // and "→ 2 ‖ 3" for simultaneous branches. The loop's label comes first, since a
                // loop may have a target as well.
                QString p =
                    g.pfeil.isEmpty()
                        ? (z.isEmpty() ? QStringLiteral("Ende")
                                       : QStringLiteral("→ ")
                                             + z.join(g.parallel ? QStringLiteral(" ‖ ") : QStringLiteral(", ")))
                        : QStringLiteral("↺ ") + g.pfeil;
                m.drawLine(x, yBal, x, yBal + 12);
                m.drawLine(x - 4, yBal + 8, x, yBal + 12);
                m.drawLine(x + 4, yBal + 8, x, yBal + 12);
                m.setFont(klein);
                m.drawText(QRect(x - 50, yBal + 13, 100, 16), Qt::AlignHCenter | Qt::AlignTop, p);
                (void)yRow;
            }
        }
    }
}

void AblPla::paintEvent(QPaintEvent*)
{
    QPainter m(this);
    malen(m);
}

void AblPla::mousePressEvent(QMouseEvent* ev)
{
    // The chart is painted unscaled from the widget's corner, so the mouse position can be
    // compared with the boxes directly. The signal carries the index from 0; clicks beside the
    // boxes go on to the base class.
    for (int i = 0; i < int(pro_.schritte.size()); ++i)
        if (kasten(i).contains(ev->position().toPoint())) {
            emit schrittGewaehlt(i);
            return;
        }
    QWidget::mousePressEvent(ev);
}

bool AblPla::svgSchreiben(const QString& pfad, QString* fehler) const
{
    QBuffer puf;
    puf.open(QIODevice::WriteOnly);
    QSvgGenerator gen;
    gen.setOutputDevice(&puf);
    gen.setSize(gro_);
    gen.setViewBox(QRect(QPoint(0, 0), gro_));
    gen.setTitle(QStringLiteral("Ablaufplan"));
    {
        // The block ends the painter before the buffer is read: the generator completes its output
        // when painting ends. The file is written from memory in one go.
        QPainter m(&gen);
        malen(m);
    }
    const SpeErg erg = SicSpe(pfad, puf.data());
    if (!erg && fehler)
        *fehler = SpeMel(pfad, erg);
    return bool(erg);
}

bool AblPla::pdfSchreiben(const QString& pfad, QString* fehler) const
{
    QBuffer puf;
    puf.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&puf);
        pdf.setTitle(QStringLiteral("Ablaufplan"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Has to come before the painter starts, as it fixes the units of the viewport. 96 dots
        // per inch bring the page close to the screen sizes the chart is laid out in.
        pdf.setResolution(96);
        QPainter m(&pdf);
        // The whole chart on the page, scaled down where it is larger.
        const QRect seite = m.viewport();
        // The 1.0 keeps a small chart at its own size. Four columns are 1240 wide; a page area of
        // 620 would give 0.5, unless the height asks for less.
        const double f = std::min({1.0, double(seite.width()) / gro_.width(), double(seite.height()) / gro_.height()});
        m.scale(f, f);
        malen(m);
    }
    const SpeErg erg = SicSpe(pfad, puf.data());
    // Callers may pass no fehler; the result still tells success from failure.
    if (!erg && fehler)
        *fehler = SpeMel(pfad, erg);
    return bool(erg);
}
