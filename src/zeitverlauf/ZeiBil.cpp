#include "zeitverlauf/ZeiBil.h"

#include "shared/Farben.h"
#include "shared/Schrift.h"
#include "shared/WerTex.h"
#include "zeitverlauf/ZeiAch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {
constexpr double UsProPxMin = 0.02;  // 50 pixels per microsecond
constexpr double UsProPxMax = 1e8;   // a day over 860 pixels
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
}  // namespace

ZeiBil::ZeiBil(const ZeiAuf& auf, const BitNam& namen, std::function<qint64()> jetzt, QWidget* parent)
    : QWidget(parent), auf_(auf), namen_(namen), jetzt_(std::move(jetzt))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Zeitverlauf der 32 Kanalbits"));
}

QSize ZeiBil::sizeHint() const
{
    return {LabBre + 1000, AchHoe + 36 * ZeiHoe + 4};
}

QSize ZeiBil::minimumSizeHint() const
{
    return {LabBre + 300, AchHoe + 36 * ZeiHoe + 4};
}

qint64 ZeiBil::rechts() const
{
    return live_ ? jetzt_() : rechts_;
}

void ZeiBil::liveSet(bool an)
{
    if (an == live_)
        return;
    if (!an)
        rechts_ = jetzt_();
    live_ = an;
    update();
    emit liveGeaendert(live_);
}

void ZeiBil::bereichSet(qint64 von, qint64 bis)
{
    if (bis <= von)
        bis = von + 1;
    usProPx_ = std::clamp(double(bis - von) / spurBre(), UsProPxMin, UsProPxMax);
    rechts_ = von + qint64(std::llround(usProPx_ * spurBre()));
    if (live_) {
        live_ = false;
        emit liveGeaendert(false);
    }
    update();
}

void ZeiBil::zoomen(double faktor, int x)
{
    const double neu = std::clamp(usProPx_ * faktor, UsProPxMin, UsProPxMax);
    if (!live_) {
        // The time under the mouse stays under it.
        const qint64 anker = zeitBei(x);
        rechts_ = anker + qint64(std::llround((LabBre + spurBre() - x) * neu));
    }
    usProPx_ = neu;
    update();
}

void ZeiBil::schieben(int px)
{
    const qint64 r = rechts() + qint64(std::llround(px * usProPx_));
    liveSet(false);
    rechts_ = std::min(r, jetzt_());
    update();
}

void ZeiBil::cursorSet(std::optional<qint64> us)
{
    if (us == cursor_)
        return;
    cursor_ = us;
    update();
    emit cursorGeaendert();
}

qint64 ZeiBil::zeitBei(int x) const
{
    return rechts() - qint64(std::llround((LabBre + spurBre() - x) * usProPx_));
}

void ZeiBil::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const qint64 t1 = rechts();
    const qint64 t0 = t1 - qint64(std::llround(usProPx_ * spurBre()));
    Achse(p, t0);
    Spuren(p, t0, t1);
    Beschriftung(p);
    if (cursor_ && *cursor_ >= t0 && *cursor_ <= t1) {
        const int x = LabBre + int((*cursor_ - t0) / usProPx_);
        p.setPen(QPen(QColor(220, 0, 0), 1));
        p.drawLine(x, AchHoe - 6, x, height());
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ZeiBil::Achse(QPainter& p, qint64 t0)
{
    const qint64 schritt = AchSch(usProPx_, 110);
    const qint64 null = auf_.beginn();
    const qint64 rel0 = t0 - null;
    qint64 tick = rel0 >= 0 ? (rel0 + schritt - 1) / schritt * schritt : -(-rel0 / schritt) * schritt;
    p.setFont(Arial(8));
    const int unten = AchHoe + 36 * ZeiHoe;
    for (; LabBre + (tick + null - t0) / usProPx_ < width(); tick += schritt) {
        const int x = LabBre + int((tick + null - t0) / usProPx_);
        p.setPen(QColor(225, 225, 225));
        p.drawLine(x, AchHoe, x, unten);
        p.setPen(Qt::black);
        p.drawLine(x, AchHoe - 6, x, AchHoe);
        p.drawText(QRect(x + 3, 2, 200, AchHoe - 8), Qt::AlignLeft | Qt::AlignVCenter, AchTex(tick, schritt));
    }
    p.setPen(Qt::black);
    p.drawLine(LabBre, AchHoe - 1, width(), AchHoe - 1);
}

void ZeiBil::Spuren(QPainter& p, qint64 t0, qint64 t1)
{
    const auto xBei = [&](qint64 t) { return LabBre + int(std::floor(double(t - t0) / usProPx_)); };
    const qint64 ab = auf_.datenAb();
    if (ab > t0) {
        // No data there: hatched.
        const int xa = std::min(xBei(ab), width());
        p.fillRect(QRect(LabBre, AchHoe, xa - LabBre, 36 * ZeiHoe), QBrush(QColor(200, 200, 200), Qt::BDiagPattern));
    }
    const qint64 ende = std::min(t1, auf_.ende());
    if (ende < t0 || ab > t1)
        return;
    const size_t erst = auf_.index(std::max(t0, ab)).value_or(0);
    std::array<uint8_t, 4> wert = auf_[erst].wert;
    const int xs = std::max(LabBre, xBei(auf_[erst].us));
    const int xe = std::min(width(), xBei(ende) + 1);

    std::array<int, 32> segX, letzX;
    segX.fill(xs);
    letzX.fill(-1);
    std::array<int, 4> busX, busLetz;
    busX.fill(xs);
    busLetz.fill(-1);
    std::array<std::vector<QLine>, 4> linien;  // per channel, in its colour
    std::array<std::vector<QRect>, 4> hoch;    // high segments, filled
    std::vector<std::pair<QRect, int>> busSeg[4];

    const auto bitSeg = [&](int i, int bis, bool an) {
        const int k = i / 8;
        const int top = AchHoe + BitZei(i) * ZeiHoe;
        const int y = an ? top + Rand : top + ZeiHoe - Rand;
        if (bis > segX[i]) {
            linien[k].emplace_back(segX[i], y, bis, y);
            if (an)
                hoch[k].emplace_back(segX[i], top + Rand, bis - segX[i], ZeiHoe - 2 * Rand);
        }
    };
    const auto busSegEnde = [&](int k, int bis, int w) {
        if (bis > busX[k])
            busSeg[k].push_back({QRect(busX[k], AchHoe + BusZei(k) * ZeiHoe + 2, bis - busX[k], ZeiHoe - 4), w});
    };

    for (size_t j = erst + 1; j < auf_.anzahl() && auf_[j].us <= t1; ++j) {
        const ZeiPun& pu = auf_[j];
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
                    const int top = AchHoe + BitZei(i) * ZeiHoe;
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

    p.setClipRect(QRect(LabBre, AchHoe, width() - LabBre, height() - AchHoe));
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
            const int s = std::min(3, r.width() / 2);
            const QPoint pt[6] = {{r.left(), r.center().y()}, {r.left() + s, r.top()}, {r.right() - s, r.top()},
                                  {r.right(), r.center().y()}, {r.right() - s, r.bottom()}, {r.left() + s, r.bottom()}};
            p.setBrush(GruFar(k));
            p.drawPolygon(pt, 6);
            if (w >= 0 && r.width() >= hexBre)
                p.drawText(r, Qt::AlignCenter, HexTex(w));
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setClipping(false);
}

void ZeiBil::Beschriftung(QPainter& p)
{
    // The values at the cursor, else the latest ones.
    std::array<uint8_t, 4> wert = auf_.letzter().wert;
    bool bekannt = true;
    if (cursor_) {
        const auto i = auf_.index(*cursor_);
        bekannt = i.has_value() && *cursor_ <= auf_.ende();
        if (i)
            wert = auf_[*i].wert;
    }
    p.fillRect(QRect(0, 0, LabBre, height()), FarHelGra);
    p.setPen(Qt::black);
    p.setFont(Arial(8, true));
    p.drawText(QRect(4, 2, LabBre - 8, AchHoe - 6), Qt::AlignLeft | Qt::AlignVCenter,
               cursor_ ? QStringLiteral("Werte am Cursor") : QStringLiteral("Aktuelle Werte"));
    const QString zeichen = bekannt ? QString() : QStringLiteral("–");
    for (int k = 0; k < 4; ++k) {
        const int top = AchHoe + BusZei(k) * ZeiHoe;
        p.fillRect(QRect(2, top + 1, LabBre - 4, ZeiHoe - 2), GruFar(k));
        p.setFont(Arial(8.25, true));
        p.setPen(Qt::black);
        p.drawText(QRect(6, top, 60, ZeiHoe), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("E0 E1 A0 A1").split(QLatin1Char(' '))[k]);
        p.drawText(QRect(LabBre - 46, top, 40, ZeiHoe), Qt::AlignRight | Qt::AlignVCenter,
                   bekannt ? HexTex(wert[k]) : zeichen);
        for (int b = 0; b < 8; ++b) {
            const int i = k * 8 + b;
            const int t = AchHoe + BitZei(i) * ZeiHoe;
            p.fillRect(QRect(6, t + 2, 36, ZeiHoe - 3), GruFar(k));
            p.setFont(Arial(8.25, true));
            p.drawText(QRect(6, t + 1, 36, ZeiHoe - 2), Qt::AlignCenter, BitLab(i));
            p.setFont(Arial(8));
            const QString name = p.fontMetrics().elidedText(namen_[static_cast<size_t>(i)], Qt::ElideRight, LabBre - 90);
            p.drawText(QRect(48, t, LabBre - 90, ZeiHoe), Qt::AlignLeft | Qt::AlignVCenter, name);
            p.setFont(Arial(8.25, true));
            p.drawText(QRect(LabBre - 30, t, 24, ZeiHoe), Qt::AlignRight | Qt::AlignVCenter,
                       bekannt ? QString::number(wert[k] >> b & 1) : zeichen);
        }
    }
    p.setPen(QColor(160, 160, 160));
    p.drawLine(LabBre - 1, 0, LabBre - 1, height());
}

void ZeiBil::wheelEvent(QWheelEvent* ev)
{
    const int d = ev->angleDelta().y();
    if (d == 0)
        return;
    zoomen(std::pow(1.25, -d / 120.0), int(ev->position().x()));
    ev->accept();
}

void ZeiBil::mousePressEvent(QMouseEvent* ev)
{
    if (ev->button() == Qt::RightButton) {
        cursorSet(std::nullopt);
        return;
    }
    if (ev->button() != Qt::LeftButton || ev->position().x() < LabBre)
        return;
    druck_ = ev->position().toPoint();
    druckRechts_ = rechts();
    gezogen_ = false;
}

void ZeiBil::mouseMoveEvent(QMouseEvent* ev)
{
    if (!druck_)
        return;
    const int dx = ev->position().toPoint().x() - druck_->x();
    if (!gezogen_ && std::abs(dx) < 4)
        return;
    if (!gezogen_) {
        gezogen_ = true;
        liveSet(false);
    }
    rechts_ = std::min(druckRechts_ - qint64(std::llround(dx * usProPx_)), jetzt_());
    update();
}

void ZeiBil::mouseReleaseEvent(QMouseEvent* ev)
{
    if (druck_ && !gezogen_ && ev->button() == Qt::LeftButton)
        cursorSet(zeitBei(int(ev->position().x())));
    druck_.reset();
}

void ZeiBil::keyPressEvent(QKeyEvent* ev)
{
    const int zehntel = std::max(1, spurBre() / 10);
    switch (ev->key()) {
    case Qt::Key_Left: schieben(-zehntel); break;
    case Qt::Key_Right: schieben(zehntel); break;
    case Qt::Key_Plus: zoomen(1 / 1.25, LabBre + spurBre() / 2); break;
    case Qt::Key_Minus: zoomen(1.25, LabBre + spurBre() / 2); break;
    case Qt::Key_End: liveSet(true); break;
    case Qt::Key_Home: bereichSet(auf_.datenAb(), auf_.datenAb() + qint64(usProPx_ * spurBre())); break;
    case Qt::Key_Escape: cursorSet(std::nullopt); break;
    default: QWidget::keyPressEvent(ev); return;
    }
    ev->accept();
}
