// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmAutVer, "Information Autoren und Version": what the program is, its
// version and the contact address. Centred each time it becomes active.
#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QPushButton;
struct ProUmg;

class frmAutVer : public QWidget {
    Q_OBJECT
public:
    // Takes the program environment like every window; it needs nothing of it.
    explicit frmAutVer(ProUmg& umg, QWidget* parent = nullptr);

    void Form_Activate();
    void cmdSchließen_Click();

    std::array<QFrame*, 2> Line1{}, Line2{};
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    std::array<QLabel*, 10> Label4{};
    QLabel* Image1 = nullptr;
    QPushButton* cmdSchließen = nullptr;

protected:
    bool event(QEvent* ev) override;
};
