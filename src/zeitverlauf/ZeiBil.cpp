// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeitverlauf/ZeiBil.h"

#include "recording/ZeiAna.h"
#include "zeitverlauf/ZeiZug.h"

#include <QAccessible>

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>
#include <tuple>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {
constexpr double UsProPxMin = 0.02;  // 50 pixels per microsecond
constexpr double UsProPxMax = 1e8;   // a day over 860 pixels
}  // namespace

ZeiBil::ZeiBil(const ZeiAuf& auf, const BitNam& namen, std::function<qint64()> jetzt, QWidget* parent)
    : QWidget(parent),
      auf_(auf),
      namen_(namen),
      jetzt_(std::move(jetzt)),
      ren_(std::make_unique<ZeiRen>([this] {
          // On the drawing thread: show the picture once the GUI thread gets to it.
          QMetaObject::invokeMethod(this, &ZeiBil::zeigen, Qt::QueuedConnection);
      }))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Zeitverlauf der 32 Kanalbits"));
    static const bool fabrik = [] {
        QAccessible::installFactory(ZeiZugFab);
        return true;
    }();
    (void)fabrik;
    // An interface made while the widget was still a plain QWidget (its
    // base's construction) is dropped, so the list above is what is seen.
    if (QAccessibleInterface* alt = QAccessible::queryAccessibleInterface(this);
        alt && alt->role() != QAccessible::List)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(alt));
}

QSize ZeiBil::sizeHint() const
{
    return {LabBre + 1000, AchHoe + ord_.zeilen() * ZeiHoe + 4};
}

QSize ZeiBil::minimumSizeHint() const
{
    return {LabBre + 300, AchHoe + ord_.zeilen() * ZeiHoe + 4};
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
    anfordern();
    emit liveGeaendert(live_);
}

void ZeiBil::bereichSet(qint64 von, qint64 bis)
{
    if (bis <= von)
        bis = von + 1;
    usProPx_ = std::clamp(double(bis - von) / spurBre(), UsProPxMin, usMax());
    rechts_ = von + qint64(std::llround(usProPx_ * spurBre()));
    if (live_) {
        live_ = false;
        emit liveGeaendert(false);
    }
    anfordern();
}

void ZeiBil::zoomen(double faktor, int x)
{
    const double neu = std::clamp(usProPx_ * faktor, UsProPxMin, usMax());
    if (!live_) {
        // The time under the mouse stays under it.
        const qint64 anker = zeitBei(x);
        rechts_ = anker + qint64(std::llround((LabBre + spurBre() - x) * neu));
    }
    usProPx_ = neu;
    anfordern();
}

void ZeiBil::schieben(int px)
{
    const qint64 r = rechts() + qint64(std::llround(px * usProPx_));
    liveSet(false);
    rechts_ = std::min(r, jetzt_());
    anfordern();
}

void ZeiBil::cursorSet(std::optional<qint64> us)
{
    if (us == cursor_)
        return;
    if (us && live_)
        bereichSet(rechts() - qint64(std::llround(usProPx_ * spurBre())), rechts());
    cursor_ = us;
    anfordern();
    emit cursorGeaendert();
}

void ZeiBil::cursorBSet(std::optional<qint64> us)
{
    if (us == cursorB_)
        return;
    if (us && live_)
        bereichSet(rechts() - qint64(std::llround(usProPx_ * spurBre())), rechts());
    cursorB_ = us;
    update();
    emit cursorGeaendert();
}

void ZeiBil::auswahlSet(int bit)
{
    bit = std::clamp(bit, 0, 31);
    if (bit == auswahl_ || ord_.verborgen(bit))
        return;
    auswahl_ = bit;
    update();
    emit auswahlGeaendert();
}

void ZeiBil::ordnungSet(const ZeiOrd& ord)
{
    if (ord == ord_)
        return;
    ord_ = ord;
    OrdNeu();
}

bool ZeiBil::spurVerbergen(int element)
{
    // The selection moves on before its strip goes: below, else above.
    int neu = auswahl_;
    if (element == auswahl_) {
        neu = ord_.nachbarBit(element, 1);
        if (neu < 0)
            neu = ord_.nachbarBit(element, -1);
    }
    if (!ord_.verbergen(element))
        return false;
    if (neu != auswahl_) {
        auswahl_ = neu;
        emit auswahlGeaendert();
    }
    OrdNeu();
    return true;
}

bool ZeiBil::spurSchieben(int element, int richtung)
{
    if (!ord_.schieben(element, richtung))
        return false;
    OrdNeu();
    return true;
}

void ZeiBil::spurenZeigen()
{
    if (!ord_.etwasVerborgen())
        return;
    ord_.alleZeigen();
    OrdNeu();
}

void ZeiBil::spurenZuruecksetzen()
{
    if (ord_.ursprung())
        return;
    ord_.zuruecksetzen();
    OrdNeu();
}

void ZeiBil::OrdNeu()
{
    if (ord_.verborgen(auswahl_)) {
        const std::vector<int> b = ord_.bits();
        auswahl_ = b.front();  // one bit strip always stays
        emit auswahlGeaendert();
    }
    updateGeometry();
    anfordern();
    update();
    // A screen reader hears how many strips the list leaves out.
    const int bits = int(ord_.bits().size());
    setAccessibleDescription(bits < 32 ? QStringLiteral("%1 von 32 Spuren gezeigt").arg(bits) : QString());
    QAccessibleEvent e(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&e);
    emit ordnungGeaendert();
}

int ZeiBil::elementBei(int y) const
{
    if (y < AchHoe)
        return -1;
    return ord_.element((y - AchHoe) / ZeiHoe);
}

QMenu* ZeiBil::spurMenue(int element)
{
    auto* m = new QMenu(this);
    m->setObjectName(QStringLiteral("mnuSpur"));
    m->setAttribute(Qt::WA_DeleteOnClose);
    const QString name = element >= SpuBus ? QStringLiteral("Bus %1").arg(BitLab((element - SpuBus) * 8).left(2))
                                           : BitLab(element);
    m->setTitle(name);
    const auto eintrag = [&](const QString& text, const char* objName, const QKeySequence& taste, bool an,
                             auto&& tun) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(objName));
        if (!taste.isEmpty())
            a->setShortcut(taste);  // shown as a hint; the keys work on the selected strip
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setEnabled(an);
        connect(a, &QAction::triggered, this, std::forward<decltype(tun)>(tun));
    };
    const bool bit = element < SpuBus;
    const bool letzte = bit && ord_.bits().size() <= 1;
    eintrag(QStringLiteral("%1 &verbergen").arg(name), "mnuSpuVer", QKeySequence(Qt::Key_Delete),
            !ord_.verborgen(element) && !letzte, [this, element] { spurVerbergen(element); });
    const int z = ord_.zeile(element);
    eintrag(QStringLiteral("Nach &oben"), "mnuSpuObe", QKeySequence(Qt::CTRL | Qt::Key_Up), z > 0,
            [this, element] { spurSchieben(element, -1); });
    eintrag(QStringLiteral("Nach &unten"), "mnuSpuUnt", QKeySequence(Qt::CTRL | Qt::Key_Down),
            z >= 0 && z + 1 < ord_.zeilen(), [this, element] { spurSchieben(element, 1); });
    m->addSeparator();
    eintrag(QStringLiteral("&Alle Spuren zeigen"), "mnuSpuAll", QKeySequence(Qt::Key_Insert), ord_.etwasVerborgen(),
            [this] { spurenZeigen(); });
    eintrag(QStringLiteral("Ursprüngliche &Reihenfolge"), "mnuSpuUrs", QKeySequence(), !ord_.ursprung(),
            [this] { spurenZuruecksetzen(); });
    return m;
}

QString ZeiBil::bitTex(int bit) const
{
    if (!cursor_)
        return QString::number(BitWer(auf_.letzter(), bit));
    const auto i = auf_.index(*cursor_);
    if (!i || *cursor_ > auf_.ende())
        return QStringLiteral("keine Daten am Cursor A");
    return QString::number(BitWer(auf_[*i], bit)) + QStringLiteral(" am Cursor A");
}

double ZeiBil::usMax() const
{
    // Zooming out ends at twice the recording (at least 10 s) across the
    // strips: further out there is nothing but empty time.
    const double spanne = std::max(10e6, double(jetzt_() - auf_.datenAb()));
    return std::clamp(2 * spanne / spurBre(), UsProPxMin, UsProPxMax);
}

std::pair<qint64, qint64> ZeiBil::bereich() const
{
    const qint64 r = rechts();
    return {r - qint64(std::llround(usProPx_ * spurBre())), r};
}

void ZeiBil::springen(qint64 us)
{
    const auto [t0, t1] = bereich();
    if (us < t0 || us > t1) {
        const qint64 halb = (t1 - t0) / 2;
        bereichSet(us - halb, us + halb);
    }
    cursorSet(us);
}

bool ZeiBil::flankeSpringen(bool vor)
{
    const auto [t0, t1] = bereich();
    const qint64 ab = cursor_ ? *cursor_ : (vor ? t1 : t0);
    const auto t = FlaNae(auf_, auswahl_, ab, vor);
    if (!t)
        return false;
    springen(*t);
    return true;
}

bool ZeiBil::flankeSpringenB(bool vor)
{
    const auto [t0, t1] = bereich();
    const qint64 ab = cursorB_ ? *cursorB_ : cursor_ ? *cursor_ : (vor ? t1 : t0);
    const auto t = FlaNae(auf_, auswahl_, ab, vor);
    if (!t)
        return false;
    cursorBSet(*t);
    const auto [v, b] = bereich();
    if (*t < v || *t > b) {
        const qint64 halb = (b - v) / 2;
        bereichSet(*t - halb, *t + halb);
    }
    return true;
}

bool ZeiBil::abZeigen()
{
    if (!cursor_ || !cursorB_ || *cursor_ == *cursorB_)
        return false;
    const qint64 v = std::min(*cursor_, *cursorB_), b = std::max(*cursor_, *cursorB_);
    const qint64 rand = std::max<qint64>(1, (b - v) / 20);  // both cursors stay in sight
    bereichSet(v - rand, b + rand);
    return true;
}

std::optional<qint64> ZeiBil::fangen(int x, int y) const
{
    const int e = elementBei(y);
    const qint64 t = zeitBei(x);
    const auto weit = qint64(std::llround(Fang * usProPx_));
    std::optional<qint64> best;
    const auto pruefen = [&](int bit) {
        for (const bool vor : {false, true})
            if (const auto f = FlaNae(auf_, bit, vor ? t + 1 : t, vor);
                f && std::llabs(*f - t) <= weit && (!best || std::llabs(*f - t) < std::llabs(*best - t)))
                best = f;
    };
    if (e >= 0 && e < SpuBus)
        pruefen(e);
    else if (e >= SpuBus)  // a bus row: any of its byte's bits
        for (int b = 0; b < 8; ++b)
            pruefen((e - SpuBus) * 8 + b);
    return best;
}

void ZeiBil::nullSet(Null n)
{
    if (n == null_)
        return;
    null_ = n;
    anfordern();
    emit nullGeaendert();
}

qint64 ZeiBil::nullZeit() const
{
    if (null_ == Null::CursorA && cursor_)
        return *cursor_;
    if (null_ == Null::Ausloeser)
        for (auto m = auf_.marken().rbegin(); m != auf_.marken().rend(); ++m)
            if (m->art == MarArt::Ausloeser)
                return m->us;
    return auf_.beginn();
}

QString ZeiBil::nullTex() const
{
    const qint64 n = nullZeit();
    if (null_ == Null::CursorA && cursor_)
        return QStringLiteral("Cursor A");
    if (null_ == Null::Ausloeser && n != auf_.beginn())
        return QStringLiteral("Auslöser");
    return null_ == Null::Start ? QStringLiteral("Fensterstart")
                                : QStringLiteral("Fensterstart (%1 fehlt)")
                                      .arg(null_ == Null::Ausloeser ? QStringLiteral("ein Auslöser")
                                                                    : QStringLiteral("Cursor A"));
}

int ZeiBil::zoomMitte() const
{
    // Around the mouse where it stands over the strips, else the middle.
    const QPoint m = mapFromGlobal(QCursor::pos());
    return rect().contains(m) && m.x() >= LabBre ? m.x() : LabBre + spurBre() / 2;
}

qint64 ZeiBil::zeitBei(int x) const
{
    return rechts() - qint64(std::llround((LabBre + spurBre() - x) * usProPx_));
}

ZeiBil::~ZeiBil() = default;

void ZeiBil::anfordern()
{
    ZeiSch s;
    s.t1 = rechts();
    s.t0 = s.t1 - qint64(std::llround(usProPx_ * spurBre()));
    s.usProPx = usProPx_;
    s.aus(auf_);
    s.null = nullZeit();
    if (wahl_ && druck_ && wahlX_)
        s.wahl = std::pair<qint64, qint64>(std::minmax(zeitBei(druck_->x()), zeitBei(*wahlX_)));
    s.namen = namen_;
    s.ord = ord_;
    s.wert = auf_.letzter().wert;
    s.amCursor = cursor_.has_value();
    if (cursor_) {
        // The values at the cursor, else the latest ones.
        const auto i = auf_.index(*cursor_);
        s.bekannt = i.has_value() && *cursor_ <= auf_.ende();
        if (i)
            s.wert = auf_[*i].wert;
    }
    s.groesse = size();
    s.dpr = devicePixelRatioF();
    gezeigt_ = {s.t0, s.t1};
    ren_->auftrag(std::move(s));
}

void ZeiBil::zeigen()
{
    // A finished picture goes to the screen in bands, each its own paint and
    // flush with the event loop running in between: copying a whole frame to
    // an X server can take longer than a 1 ms cycle interval, a band does not.
    bild_ = ren_->bild();
    ++bilder_;
    band_ = 0;
    BanZei();
}

void ZeiBil::BanZei()
{
    const int h = (height() + Baender - 1) / Baender;
    update(QRect(0, band_ * h, width(), h));
    if (++band_ < Baender)
        QTimer::singleShot(0, this, &ZeiBil::BanZei);
}

void ZeiBil::resizeEvent(QResizeEvent*)
{
    anfordern();
}

void ZeiBil::paintEvent(QPaintEvent* ev)
{
    QPainter p(this);
    const QRect r = ev->rect();
    if (bild_.isNull()) {
        p.fillRect(r, Qt::white);
    } else {
        const qreal d = bild_.devicePixelRatio();
        p.drawImage(r, bild_, QRectF(r.x() * d, r.y() * d, r.width() * d, r.height() * d));
    }
    const auto [t0, t1] = gezeigt_;
    for (const auto& [c, far, name] : {std::tuple{cursor_, QColor(220, 0, 0), QStringLiteral("A")},
                                       std::tuple{cursorB_, QColor(0, 70, 220), QStringLiteral("B")}}) {
        if (!c || *c < t0 || *c > t1)
            continue;
        const int x = LabBre + int(double(*c - t0) / usProPx_);
        p.setPen(QPen(far, 1));
        p.drawLine(x, AchHoe - 6, x, height());
        p.drawText(QRect(x + 2, AchHoe - 24, 12, 12), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    // The selected strip, framed across the whole width.
    p.setPen(QPen(palette().highlight().color(), 2));
    if (const int z = ord_.zeile(auswahl_); z >= 0)
        p.drawRect(QRect(1, AchHoe + z * ZeiHoe, width() - 2, ZeiHoe));
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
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
        if (ev->position().x() < LabBre)
            return;  // the row's menu comes as a context menu event
        cursorSet(std::nullopt);
        cursorBSet(std::nullopt);
        return;
    }
    if (ev->button() != Qt::LeftButton)
        return;
    // A click on a bit's row selects that strip.
    if (const int e = elementBei(int(ev->position().y())); e >= 0 && e < SpuBus)
        auswahlSet(e);
    if (ev->position().x() < LabBre)
        return;
    druck_ = ev->position().toPoint();
    druckRechts_ = rechts();
    gezogen_ = false;
    // Ctrl+drag drags out a range to zoom to; a plain drag pans.
    wahl_ = (ev->modifiers() & Qt::ControlModifier) != 0;
    wahlX_.reset();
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
    if (wahl_) {
        wahlX_ = std::clamp(int(ev->position().x()), LabBre, width());
        anfordern();
        return;
    }
    rechts_ = std::min(druckRechts_ - qint64(std::llround(dx * usProPx_)), jetzt_());
    anfordern();
}

void ZeiBil::mouseReleaseEvent(QMouseEvent* ev)
{
    if (druck_ && gezogen_ && wahl_ && wahlX_) {
        // (minmax of temporaries gives references to them: copied at once)
        const std::pair<qint64, qint64> vb = std::minmax(zeitBei(druck_->x()), zeitBei(*wahlX_));
        const auto [v, b] = vb;
        druck_.reset();
        wahl_ = false;
        wahlX_.reset();
        bereichSet(v, std::max(b, v + 1));
        return;
    }
    if (druck_ && !gezogen_ && ev->button() == Qt::LeftButton) {
        // A click lands on an edge a few pixels away; Alt places it freely.
        const int x = int(ev->position().x());
        qint64 t = zeitBei(x);
        if (!(ev->modifiers() & Qt::AltModifier))
            t = fangen(x, int(ev->position().y())).value_or(t);
        if (ev->modifiers() & Qt::ShiftModifier)
            cursorBSet(t);
        else
            cursorSet(t);
    }
    druck_.reset();
    wahl_ = false;
}

void ZeiBil::keyPressEvent(QKeyEvent* ev)
{
    const int zehntel = std::max(1, spurBre() / 10);
    if (ev->modifiers() & Qt::ControlModifier && (ev->key() == Qt::Key_Left || ev->key() == Qt::Key_Right)) {
        if (ev->modifiers() & Qt::ShiftModifier)
            flankeSpringenB(ev->key() == Qt::Key_Left);
        else
            flankeSpringen(ev->key() == Qt::Key_Left);
        ev->accept();
        return;
    }
    if (ev->modifiers() & Qt::AltModifier && (ev->key() == Qt::Key_Left || ev->key() == Qt::Key_Right)) {
        emit markeSpringen(ev->key() == Qt::Key_Left);
        ev->accept();
        return;
    }
    if (ev->key() == Qt::Key_F10 && ev->modifiers() == Qt::ShiftModifier) {
        // The other key for a context menu, where a keyboard has no menu key.
        const QPoint mitte(LabBre / 2, height() / 2);
        QContextMenuEvent menue(QContextMenuEvent::Keyboard, mitte, mapToGlobal(mitte));
        contextMenuEvent(&menue);
        return;
    }
    if (ev->modifiers() & Qt::ControlModifier && (ev->key() == Qt::Key_Up || ev->key() == Qt::Key_Down)) {
        spurSchieben(auswahl_, ev->key() == Qt::Key_Up ? -1 : 1);
        ev->accept();
        return;
    }
    switch (ev->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (const int n = ord_.nachbarBit(auswahl_, ev->key() == Qt::Key_Up ? -1 : 1); n >= 0)
            auswahlSet(n);
        break;
    case Qt::Key_Delete: spurVerbergen(auswahl_); break;
    case Qt::Key_Insert: spurenZeigen(); break;
    case Qt::Key_B: cursorBSet(cursor_); break;
    case Qt::Key_Left: schieben(-zehntel); break;
    case Qt::Key_Right: schieben(zehntel); break;
    case Qt::Key_Plus: zoomen(1 / 1.25, zoomMitte()); break;
    case Qt::Key_Minus: zoomen(1.25, zoomMitte()); break;
    case Qt::Key_Z: abZeigen(); break;
    case Qt::Key_T: emit messen(); break;
    case Qt::Key_M:
        if (ev->modifiers() & Qt::ShiftModifier)
            emit markeWeg();
        else
            emit markeNeu();
        break;
    case Qt::Key_N:
        nullSet(null_ == Null::Start ? Null::Ausloeser : null_ == Null::Ausloeser ? Null::CursorA : Null::Start);
        break;
    case Qt::Key_End: liveSet(true); break;
    case Qt::Key_Home: bereichSet(auf_.datenAb(), auf_.datenAb() + qint64(usProPx_ * spurBre())); break;
    case Qt::Key_Escape:
        cursorSet(std::nullopt);
        cursorBSet(std::nullopt);
        break;
    case Qt::Key_A: bereichSet(auf_.datenAb(), std::max(auf_.ende(), auf_.datenAb() + 1000)); break;
    default: QWidget::keyPressEvent(ev); return;
    }
    ev->accept();
}

void ZeiBil::contextMenuEvent(QContextMenuEvent* ev)
{
    // By mouse on a row's name: that row; by keyboard: the selected strip.
    // A right click on the traces removes the cursors instead.
    int element = auswahl_;
    QPoint wo = mapToGlobal(QPoint(LabBre / 2, AchHoe + std::max(0, ord_.zeile(auswahl_)) * ZeiHoe + ZeiHoe));
    if (ev->reason() == QContextMenuEvent::Mouse) {
        if (ev->pos().x() >= LabBre)
            return;
        element = elementBei(ev->pos().y());
        wo = ev->globalPos();
    }
    if (element < 0)
        return;
    spurMenue(element)->popup(wo);
    ev->accept();
}
