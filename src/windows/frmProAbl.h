// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmProAbl, "Programm": program operation is not available in this
// version. The window centres itself, tells the user so once it is active,
// and closes itself; every opening shows the note again.
#include <QWidget>

struct ProUmg;

class frmProAbl : public QWidget {
    Q_OBJECT
public:
    explicit frmProAbl(ProUmg& umg, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate();

protected:
    bool event(QEvent* ev) override;

private:
    void Hinweis();

    ProUmg& umg_;
    bool gezeigt_ = false;  // once per load: the note's own closing re-activates the window
};
