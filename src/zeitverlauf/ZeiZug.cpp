// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeitverlauf/ZeiZug.h"

#include "recording/ZeiAna.h"
#include "zeitverlauf/ZeiBil.h"
#include "zeitverlauf/ZeiMal.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace {
class ZeiZei;

class ZeiZugBil final : public QAccessibleWidget {
public:
    explicit ZeiZugBil(ZeiBil* b) : QAccessibleWidget(b, QAccessible::List) {}
    ~ZeiZugBil() override;
    ZeiBil* bil() const { return static_cast<ZeiBil*>(widget()); }
    // The shown strips in their order: a hidden one is not in the list.
    int childCount() const override { return int(bil()->ordnung().bits().size()); }
    QAccessibleInterface* child(int i) const override;
    int indexOfChild(const QAccessibleInterface* c) const override;

private:
    mutable QAccessible::Id zeilen_[32] = {};
};

// One strip: no object of its own, so it lives in the registry by id.
class ZeiZei final : public QAccessibleInterface {
public:
    ZeiZei(ZeiZugBil* eltern, int bit) : eltern_(eltern->bil()), bit_(bit) {}
    bool isValid() const override { return eltern_ != nullptr && !eltern_->ordnung().verborgen(bit_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return eltern_ ? eltern_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(eltern_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!eltern_)
            return {};
        const QString name = eltern_->bitName(bit_).trimmed();
        const QString lab = BitLab(bit_) + (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
        if (t == QAccessible::Name)
            return lab;
        if (t == QAccessible::Value || t == QAccessible::Description)
            return eltern_->bitTex(bit_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!eltern_)
            return {};
        const int z = eltern_->ordnung().zeile(bit_);
        if (z < 0)
            return {};
        const QPoint o = eltern_->mapToGlobal(QPoint(0, AchHoe + z * ZeiHoe));
        return {o, QSize(eltern_->width(), ZeiHoe)};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.selected = eltern_ && eltern_->auswahl() == bit_;
        s.readOnly = true;
        return s;
    }

private:
    QPointer<ZeiBil> eltern_;
    int bit_;
};

ZeiZugBil::~ZeiZugBil()
{
    for (QAccessible::Id id : zeilen_)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* ZeiZugBil::child(int i) const
{
    const std::vector<int> bits = bil()->ordnung().bits();
    if (i < 0 || size_t(i) >= bits.size())
        return nullptr;
    const int bit = bits[size_t(i)];
    // One interface per bit for the widget's life, wherever its row stands.
    if (!zeilen_[bit])
        zeilen_[bit] = QAccessible::registerAccessibleInterface(new ZeiZei(const_cast<ZeiZugBil*>(this), bit));
    return QAccessible::accessibleInterface(zeilen_[bit]);
}

int ZeiZugBil::indexOfChild(const QAccessibleInterface* c) const
{
    const std::vector<int> bits = bil()->ordnung().bits();
    for (size_t i = 0; i < bits.size(); ++i)
        if (const QAccessible::Id id = zeilen_[bits[i]]; id && QAccessible::accessibleInterface(id) == c)
            return int(i);
    return -1;
}
}  // namespace

QAccessibleInterface* ZeiZugFab(const QString& klasse, QObject* obj)
{
    if (klasse == QLatin1String("ZeiBil") && obj && obj->isWidgetType())
        return new ZeiZugBil(static_cast<ZeiBil*>(obj));
    return nullptr;
}
