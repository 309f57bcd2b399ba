// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmQueCod, "Information Quellcode": how to obtain the source code.
// Centred each time it becomes active.
#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QPushButton;
struct ProUmg;

class frmQueCod : public QWidget {
    Q_OBJECT
public:
    // Takes the program environment like every window; it needs nothing of it.
    explicit frmQueCod(ProUmg& umg, QWidget* parent = nullptr);

    void Form_Activate();
    void cmdSchließen_Click();

    std::array<QFrame*, 2> Line1{}, Line2{};
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    std::array<QLabel*, 9> Label5{};
    std::array<QLabel*, 7> Label4{};
    QPushButton* cmdSchließen = nullptr;

protected:
    bool event(QEvent* ev) override;
};
