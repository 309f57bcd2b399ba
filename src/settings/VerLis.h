// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The directory list of the file manager: the path from the root down to the
// current directory, then its subdirectories, indented like a tree. A double
// click or Enter on an entry makes it the current directory.
#include <QListWidget>

class VerLis : public QListWidget {
    Q_OBJECT
public:
    explicit VerLis(QWidget* parent = nullptr);

    // The current directory, with the platform's separators.
    QString pfad() const { return pfad_; }
    // Makes ver the current directory. False, with the list unchanged, when
    // ver is not a readable directory. Signals geaendert when the path changes.
    bool pfadSet(const QString& ver);
    // The directory of an entry.
    static QString EinPfa(const QListWidgetItem* ein);

signals:
    void geaendert();

private:
    QString pfad_;
};
