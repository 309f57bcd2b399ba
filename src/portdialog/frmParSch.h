// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmParSch, "Parallele Schnittstelle": shows the port address setting in
// hexadecimal and decimal, checks an entry, restores the default. Its only
// result is the program-wide text AdrParSch.
#include <QPointer>
#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
struct ProUmg;

class frmParSch : public QWidget {
    Q_OBJECT
public:
    // kanSteu is the channel window; the dialog opens on its top-left corner.
    frmParSch(ProUmg& umg, QWidget* kanSteu, QWidget* parent = nullptr);

    void Form_Load();
    void cmdNeuParSch_Click();
    void cmdParSch_Click();
    void cmdForSch_Click();

    QFrame* Shape1 = nullptr;
    std::array<QFrame*, 2> Line1{}, Line2{};
    QLabel *Label1 = nullptr, *lblDez = nullptr, *lblHex = nullptr;
    QLineEdit *txtDezWer = nullptr, *txtHexWer = nullptr;
    QPushButton *cmdParSch = nullptr, *cmdNeuParSch = nullptr, *cmdForSch = nullptr;

private:
    ProUmg& umg_;
    QPointer<QWidget> kanSteu_;  // the channel window may close first
};
