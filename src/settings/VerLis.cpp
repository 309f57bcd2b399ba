// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/VerLis.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

constexpr int PfaRol = Qt::UserRole;
constexpr int EbeRol = Qt::UserRole + 1;  // depth below the root
constexpr int EinBre = 10;                // indentation per level, pixels

// Indents icon and text by the entry's depth, like a tree without lines.
class EinDel : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* mal, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override
    {
        QStyleOptionViewItem ein(opt);
        ein.rect.setLeft(ein.rect.left() + EinBre * idx.data(EbeRol).toInt());
        QStyledItemDelegate::paint(mal, ein, idx);
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& idx) const override
    {
        const QSize s = QStyledItemDelegate::sizeHint(opt, idx);
        return {s.width() + EinBre * idx.data(EbeRol).toInt(), s.height()};
    }
};

}  // namespace

VerLis::VerLis(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new EinDel(this));
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* ein) {
        if (ein)
            pfadSet(EinPfa(ein));
    });
}

QString VerLis::EinPfa(const QListWidgetItem* ein)
{
    return ein->data(PfaRol).toString();
}

bool VerLis::pfadSet(const QString& ver)
{
    const QFileInfo info(ver);
    if (ver.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    const QDir dir(info.absoluteFilePath());
    const QString neu = QDir::toNativeSeparators(QDir::cleanPath(dir.absolutePath()));

    // Ancestors from the root down to the directory itself.
    QStringList kette;
    for (QDir d = dir;; ) {
        kette.prepend(QDir::toNativeSeparators(QDir::cleanPath(d.absolutePath())));
        if (d.isRoot() || !d.cdUp())
            break;
    }

    clear();
    const QIcon offen = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon zu = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QListWidgetItem* akt = nullptr;
    for (int k = 0; k < kette.size(); ++k) {
        const QString name = k == 0 ? kette[k] : QFileInfo(kette[k]).fileName();
        auto* ein = new QListWidgetItem(offen, name, this);
        ein->setData(PfaRol, kette[k]);
        ein->setData(EbeRol, k);
        akt = ein;
    }
    const QStringList kinder = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                             QDir::Name | QDir::IgnoreCase);
    for (const QString& kind : kinder) {
        auto* ein = new QListWidgetItem(zu, kind, this);
        ein->setData(PfaRol, QDir::toNativeSeparators(dir.absoluteFilePath(kind)));
        ein->setData(EbeRol, int(kette.size()));
    }
    setCurrentItem(akt);
    scrollToItem(akt);

    const bool anders = neu != pfad_;
    pfad_ = neu;
    if (anders)
        emit geaendert();
    return true;
}
