#include "settings/VerLis.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {
constexpr int PfaRol = Qt::UserRole;
const QString Einzug = QStringLiteral("   ");
}  // namespace

VerLis::VerLis(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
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
        auto* ein = new QListWidgetItem(offen, Einzug.repeated(k) + name, this);
        ein->setData(PfaRol, kette[k]);
        akt = ein;
    }
    const QStringList kinder = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                             QDir::Name | QDir::IgnoreCase);
    for (const QString& kind : kinder) {
        auto* ein = new QListWidgetItem(zu, Einzug.repeated(kette.size()) + kind, this);
        ein->setData(PfaRol, QDir::toNativeSeparators(dir.absoluteFilePath(kind)));
    }
    setCurrentItem(akt);
    scrollToItem(akt);

    const bool anders = neu != pfad_;
    pfad_ = neu;
    if (anders)
        emit geaendert();
    return true;
}
