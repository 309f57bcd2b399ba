// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimWid.h"

#include "shared/Farben.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

// An LED says whether it is lit: a check box that only shows, checked while
// it is on, with "an" or "aus" as its value.
class SimLedZug : public QAccessibleWidget {
public:
    explicit SimLedZug(SimLed* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
    bool an() const { return static_cast<SimLed*>(widget())->an(); }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = an();
        s.readOnly = true;
        s.focusable = false;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return an() ? QStringLiteral("an") : QStringLiteral("aus");
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {}; }
};

QAccessibleInterface* LedFab(const QString& klasse, QObject* o)
{
    if (klasse == QLatin1String("SimLed"))
        if (auto* l = qobject_cast<SimLed*>(o))
            return new SimLedZug(l);
    return nullptr;
}

}  // namespace

SimSch::SimSch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);  // Tab and Space work; a click does not pull the focus away
}

QSize SimSch::sizeHint() const
{
    return {30, 17};
}

void SimSch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bahn = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
    const qreal r = bahn.height() / 2;
    const bool an = isChecked();
    // Disabled (loopback): the value stays readable, only the frame fades.
    const QColor rand = isEnabled() ? Qt::black : QColor(128, 128, 128);
    QColor fuell = an ? PalFar(FarBla) : PalFar(FarWei);
    if (!isEnabled() && an)
        fuell = QColor(96, 96, 255);
    p.setPen(QPen(rand, 1));
    p.setBrush(fuell);
    p.drawRoundedRect(bahn, r, r);
    const qreal d = bahn.height() - 4;
    const qreal x = an ? bahn.right() - 2 - d : bahn.left() + 2;
    p.setBrush(isEnabled() ? QColor(224, 224, 224) : QColor(200, 200, 200));
    p.drawEllipse(QRectF(x, bahn.top() + 2, d, d));
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r + 1, r + 1);
    }
}

SimLed::SimLed(QWidget* parent) : QWidget(parent)
{
    static const bool fabrik = (QAccessible::installFactory(LedFab), true);
    Q_UNUSED(fabrik);
}

void SimLed::setAn(bool an)
{
    if (an == an_)
        return;
    an_ = an;
    update();
    if (QAccessible::isActive()) {
        QAccessible::State s;
        s.checked = true;
        QAccessibleStateChangeEvent ev(this, s);
        QAccessible::updateAccessibility(&ev);
    }
}

QSize SimLed::sizeHint() const
{
    return {17, 17};  // the rows line up with the switches
}

void SimLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal d = qMin(width(), height()) - 1.0;
    const QRectF kreis((width() - d) / 2, (height() - d) / 2, d, d);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(an_ ? PalFar(FarBla) : PalFar(FarWei));
    p.drawEllipse(kreis);
}
