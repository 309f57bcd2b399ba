// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help text window: a text field with the help file and a "Schließen"
// button. frmSofMod and frmHarMod are this window with their own caption,
// file and field name.
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
struct ProUmg;

class HilFen : public QWidget {
    Q_OBJECT
public:
    // Positions on the channel window's top-left corner and reads the file.
    void HilTexLad();
    void cmdSchließen_Click();

    QPushButton* cmdSchließen = nullptr;

    // The field text as read: every line with a blank in front and CR LF.
    QString FelTex() const;

protected:
    HilFen(ProUmg& umg, QWidget* kanSteu, const QString& fenNam, const QString& titel, const QString& datNam,
           const QString& felNam, QWidget* parent);

    QPlainTextEdit* txt_ = nullptr;

private:
    ProUmg& umg_;
    QPointer<QWidget> kanSteu_;  // the channel window may close first
    QString datNam_;
};
