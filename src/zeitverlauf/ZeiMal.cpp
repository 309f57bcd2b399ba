// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeitverlauf/ZeiMal.h"

#include "shared/Farben.h"
#include "shared/Schrift.h"
#include "shared/WerTex.h"
#include "zeitverlauf/ZeiAch.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {
constexpr int Rand = 3;              // high and low level inside a row

const QColor& LinFar(int kanal)
{
    static const QColor ein(120, 90, 0), aus(0, 110, 0);
    return kanal < 2 ? ein : aus;
}
const QColor& GruFar(int kanal)
{
    return kanal < 2 ? FarGel : FarHelGru;
}

void Achse(QPainter& p, const ZeiSch& s)
{
    const qint64 t0 = s.t0;
    const double usProPx_ = s.usProPx;
    const int breite = s.groesse.width();
    const qint64 schritt = AchSch(usProPx_, 110);
    const qint64 null = s.null;
    const qint64 rel0 = t0 - null;
    qint64 tick = rel0 >= 0 ? (rel0 + schritt - 1) / schritt * schritt : -(-rel0 / schritt) * schritt;
    p.setFont(Arial(8));
    const int unten = AchHoe + s.ord.zeilen() * ZeiHoe;
    for (; LabBre + double(tick + null - t0) / usProPx_ < breite; tick += schritt) {
        const int x = LabBre + int(double(tick + null - t0) / usProPx_);
        p.setPen(QColor(225, 225, 225));
        p.drawLine(x, AchHoe, x, unten);
        p.setPen(Qt::black);
        p.drawLine(x, AchHoe - 6, x, AchHoe);
        p.drawText(QRect(x + 3, 2, 200, AchHoe - 8), Qt::AlignLeft | Qt::AlignVCenter, AchTex(tick, schritt));
    }
    p.setPen(Qt::black);
    p.drawLine(LabBre, AchHoe - 1, breite, AchHoe - 1);
}

void Spuren(QPainter& p, const ZeiSch& s)
{
    const qint64 t0 = s.t0, t1 = s.t1;
    const double usProPx_ = s.usProPx;
    const int breite = s.groesse.width(), hoehe = s.groesse.height();
    const std::vector<ZeiPun>& pun = s.pun;
    const auto xBei = [&](qint64 t) { return LabBre + int(std::floor(double(t - t0) / usProPx_)); };
    const qint64 ab = s.datenAb;
    if (ab > t0) {
        // No data there: hatched.
        const int xa = std::min(xBei(ab), breite);
        p.fillRect(QRect(LabBre, AchHoe, xa - LabBre, s.ord.zeilen() * ZeiHoe), QBrush(QColor(200, 200, 200), Qt::BDiagPattern));
    }
    const qint64 ende = std::min(t1, s.ende);
    if (ende < t0 || ab > t1 || pun.empty())
        return;
    std::array<uint8_t, 4> wert = pun[0].wert;
    const int xs = std::max(LabBre, xBei(pun[0].us));
    const int xe = std::min(breite, xBei(ende) + 1);

    std::array<int, 32> segX, letzX;
    segX.fill(xs);
    letzX.fill(-1);
    std::array<int, 4> busX, busLetz;
    busX.fill(xs);
    busLetz.fill(-1);
    std::array<std::vector<QLine>, 4> linien;  // per channel, in its colour
    std::array<std::vector<QRect>, 4> hoch;    // high segments, filled
    std::vector<std::pair<QRect, int>> busSeg[4];

    // Top of each row; hidden ones are left out altogether.
    std::array<int, SpuAnz> oben{};
    for (int e = 0; e < SpuAnz; ++e)
        oben[size_t(e)] = s.ord.verborgen(e) ? -1 : AchHoe + s.ord.zeile(e) * ZeiHoe;
    const auto bitSeg = [&](int i, int bis, bool an) {
        const int k = i / 8;
        const int top = oben[size_t(i)];
        if (top < 0)
            return;
        const int y = an ? top + Rand : top + ZeiHoe - Rand;
        if (bis > segX[i]) {
            linien[k].emplace_back(segX[i], y, bis, y);
            if (an)
                hoch[k].emplace_back(segX[i], top + Rand, bis - segX[i], ZeiHoe - 2 * Rand);
        }
    };
    const auto busSegEnde = [&](int k, int bis, int w) {
        if (bis > busX[k] && oben[size_t(SpuBus + k)] >= 0)
            busSeg[k].push_back({QRect(busX[k], oben[size_t(SpuBus + k)] + 2, bis - busX[k], ZeiHoe - 4), w});
    };

    for (size_t j = 1; j < pun.size(); ++j) {
        const ZeiPun& pu = pun[j];
        const int x = xBei(pu.us);
        for (int k = 0; k < 4; ++k) {
            const uint8_t diff = wert[k] ^ pu.wert[k];
            if (!diff)
                continue;
            for (int b = 0; b < 8; ++b) {
                if (!(diff >> b & 1))
                    continue;
                const int i = k * 8 + b;
                if (x != letzX[i]) {
                    bitSeg(i, x, wert[k] >> b & 1);
                    if (const int top = oben[size_t(i)]; top >= 0)
                        linien[k].emplace_back(x, top + Rand, x, top + ZeiHoe - Rand);
                    letzX[i] = x;
                    segX[i] = x;
                }
            }
            if (x != busLetz[k]) {
                busSegEnde(k, x, wert[k]);
                busX[k] = x;
                busLetz[k] = x;
            } else {
                // Several bytes in one pixel column: the segment shows no value.
                if (!busSeg[k].empty() && busSeg[k].back().first.right() + 1 >= x)
                    busSeg[k].back().second = -1;
            }
            wert[k] = pu.wert[k];
        }
    }
    for (int i = 0; i < 32; ++i)
        bitSeg(i, xe, wert[i / 8] >> (i % 8) & 1);
    for (int k = 0; k < 4; ++k)
        busSegEnde(k, xe, wert[k]);

    p.setClipRect(QRect(LabBre, AchHoe, breite - LabBre, hoehe - AchHoe));
    for (int k = 0; k < 4; ++k) {
        QColor fuellung = GruFar(k);
        for (const QRect& r : hoch[k])
            p.fillRect(r, fuellung);
        p.setPen(QPen(LinFar(k), 1));
        p.drawLines(linien[k].data(), int(linien[k].size()));
    }
    p.setFont(Arial(8, true));
    const QFontMetrics fm(p.font());
    const int hexBre = fm.horizontalAdvance(QStringLiteral("FF")) + 8;
    for (int k = 0; k < 4; ++k) {
        p.setPen(QPen(LinFar(k), 1));
        for (const auto& [r, w] : busSeg[k]) {
            if (r.width() < 5) {
                p.fillRect(r, LinFar(k));
                continue;
            }
            // A bus value between two crossings.
            const int kan = std::min(3, r.width() / 2);  // the slanted edge
            const QPoint pt[6] = {{r.left(), r.center().y()}, {r.left() + kan, r.top()}, {r.right() - kan, r.top()},
                                  {r.right(), r.center().y()}, {r.right() - kan, r.bottom()}, {r.left() + kan, r.bottom()}};
            p.setBrush(GruFar(k));
            p.drawPolygon(pt, 6);
            if (w >= 0 && r.width() >= hexBre)
                p.drawText(r, Qt::AlignCenter, HexTex(w));
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setClipping(false);
}

// Markers: a dashed line through the strips, the name in the axis. Where
// markers come closer than a label is wide (steps of a few ms seen from
// afar), only those whose label has room are drawn, so the strips stay
// readable; the trigger and the user's markers are always drawn, over the
// steps.
void Marken(QPainter& p, const ZeiSch& s)
{
    const int breite = s.groesse.width();
    const int unten = AchHoe + s.ord.zeilen() * ZeiHoe;
    p.setFont(Arial(8, true));
    const QFontMetrics fm = p.fontMetrics();
    for (const bool ausl : {false, true}) {
        int frei = LabBre;  // where the next step's label may begin
        for (const ZeiMar& m : s.mar) {
            if ((m.art != MarArt::Schritt) != ausl)
                continue;
            const int x = LabBre + int(std::floor(double(m.us - s.t0) / s.usProPx));
            if (x < LabBre || x >= breite || (!ausl && x < frei))
                continue;
            const QString tex = MarTex(m);
            const int w = fm.horizontalAdvance(tex) + 6;
            const QColor far = m.art == MarArt::Ausloeser ? QColor(200, 0, 0)
                               : m.art == MarArt::Benutzer ? QColor(0, 110, 150)
                                                           : QColor(110, 0, 160);
            p.setPen(QPen(far, 1, Qt::DashLine));
            p.drawLine(x, AchHoe, x, unten);
            const QRect r(std::min(x + 2, breite - w), AchHoe - 12, w, 12);
            p.fillRect(r, Qt::white);
            p.setPen(far);
            p.drawText(r, Qt::AlignCenter, tex);
            frei = r.right() + 4;
        }
    }
}

void Beschriftung(QPainter& p, const ZeiSch& s)
{
    const std::array<uint8_t, 4>& wert = s.wert;
    const bool bekannt = s.bekannt;
    const int hoehe = s.groesse.height();
    p.fillRect(QRect(0, 0, LabBre, hoehe), FarHelGra);
    p.setPen(Qt::black);
    p.setFont(Arial(8, true));
    p.drawText(QRect(4, 2, LabBre - 8, AchHoe - 6), Qt::AlignLeft | Qt::AlignVCenter,
               s.amCursor ? QStringLiteral("Werte am Cursor") : QStringLiteral("Aktuelle Werte"));
    const QString zeichen = bekannt ? QString() : QStringLiteral("–");
    for (int k = 0; k < 4; ++k) {
        if (const int z = s.ord.zeile(SpuBus + k); z >= 0) {
            const int top = AchHoe + z * ZeiHoe;
            p.fillRect(QRect(2, top + 1, LabBre - 4, ZeiHoe - 2), GruFar(k));
            p.setFont(Arial(8.25, true));
            p.setPen(Qt::black);
            p.drawText(QRect(6, top, 60, ZeiHoe), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("E0 E1 A0 A1").split(QLatin1Char(' '))[k]);
            p.drawText(QRect(LabBre - 46, top, 40, ZeiHoe), Qt::AlignRight | Qt::AlignVCenter,
                       bekannt ? HexTex(wert[size_t(k)]) : zeichen);
        }
        for (int b = 0; b < 8; ++b) {
            const int i = k * 8 + b;
            const int z = s.ord.zeile(i);
            if (z < 0)
                continue;
            const int t = AchHoe + z * ZeiHoe;
            p.setPen(Qt::black);
            p.fillRect(QRect(6, t + 2, 36, ZeiHoe - 3), GruFar(k));
            p.setFont(Arial(8.25, true));
            p.drawText(QRect(6, t + 1, 36, ZeiHoe - 2), Qt::AlignCenter, BitLab(i));
            p.setFont(Arial(8));
            const QString name = p.fontMetrics().elidedText(s.namen[static_cast<size_t>(i)], Qt::ElideRight, LabBre - 90);
            p.drawText(QRect(48, t, LabBre - 90, ZeiHoe), Qt::AlignLeft | Qt::AlignVCenter, name);
            p.setFont(Arial(8.25, true));
            p.drawText(QRect(LabBre - 30, t, 24, ZeiHoe), Qt::AlignRight | Qt::AlignVCenter,
                       bekannt ? QString::number(wert[size_t(k)] >> b & 1) : zeichen);
        }
    }
    p.setPen(QColor(160, 160, 160));
    p.drawLine(LabBre - 1, 0, LabBre - 1, hoehe);
}

}  // namespace

void ZeiSch::aus(const ZeiAuf& auf)
{
    beginn = auf.beginn();
    null = beginn;
    datenAb = auf.datenAb();
    ende = auf.ende();
    pun.clear();
    if (t1 < datenAb || t0 > ende)
        return;
    size_t i = auf.index(std::max(t0, datenAb)).value_or(0);
    for (; i < auf.anzahl() && auf[i].us <= t1; ++i)
        pun.push_back(auf[i]);
    mar.clear();
    const auto& mk = auf.marken();
    auto m = std::lower_bound(mk.begin(), mk.end(), t0, [](const ZeiMar& x, qint64 t) { return x.us < t; });
    for (; m != mk.end() && m->us <= t1; ++m)
        mar.push_back(*m);
}

void ZeiMalen(QImage& bild, const ZeiSch& s)
{
    const QSize px = s.groesse * s.dpr;
    if (bild.size() != px)
        bild = QImage(px, QImage::Format_RGB32);  // opaque: shown by a plain copy
    bild.setDevicePixelRatio(s.dpr);
    QPainter p(&bild);
    p.fillRect(QRect(QPoint(0, 0), s.groesse), Qt::white);
    Achse(p, s);
    Spuren(p, s);
    Marken(p, s);
    if (s.wahl) {
        // The range being dragged out to zoom to, over the strips.
        const auto x = [&](qint64 t) { return std::clamp(LabBre + int(double(t - s.t0) / s.usProPx), LabBre, s.groesse.width()); };
        const int x0 = x(s.wahl->first), x1 = x(s.wahl->second);
        p.fillRect(QRect(x0, AchHoe, std::max(1, x1 - x0), s.ord.zeilen() * ZeiHoe), QColor(0, 90, 220, 60));
        p.setPen(QColor(0, 90, 220));
        p.drawLine(x0, AchHoe, x0, AchHoe + s.ord.zeilen() * ZeiHoe);
        p.drawLine(x1, AchHoe, x1, AchHoe + s.ord.zeilen() * ZeiHoe);
    }
    Beschriftung(p, s);
}

ZeiRen::ZeiRen(std::function<void()> fertig) : fertig_(std::move(fertig)), thr_([this] { lauf(); }) {}

ZeiRen::~ZeiRen()
{
    {
        std::lock_guard<std::mutex> l(mx_);
        ende_ = true;
    }
    cv_.notify_one();
    thr_.join();
}

void ZeiRen::auftrag(ZeiSch s)
{
    {
        std::lock_guard<std::mutex> l(mx_);
        offen_ = std::move(s);
    }
    cv_.notify_one();
}

QImage ZeiRen::bild() const
{
    std::lock_guard<std::mutex> l(mx_);
    return bild_;
}

void ZeiRen::lauf()
{
    for (;;) {
        ZeiSch s;
        {
            std::unique_lock<std::mutex> l(mx_);
            cv_.wait(l, [this] { return ende_ || offen_.has_value(); });
            if (ende_)
                return;
            s = std::move(*offen_);
            offen_.reset();
        }
        // Drawn into a picture of its own; the one shown is replaced whole.
        QImage arbeit;
        ZeiMalen(arbeit, s);
        {
            std::lock_guard<std::mutex> l(mx_);
            bild_ = std::move(arbeit);
        }
        fertig_();
    }
}
