// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmVerTes, "Verdrahtungstest": explains the test plug, runs the wiring
// test on the channel model and shows the verdict for each of the 16 lines.
#include "wiring/VerAna.h"

#include <QDialog>

#include <functional>

class KanMod;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class VerLau;

class frmVerTes : public QDialog {
    Q_OBJECT
public:
    // takt: milliseconds between two steps of the run.
    explicit frmVerTes(KanMod& mod, QWidget* parent = nullptr, int takt = 20);
    ~frmVerTes() override;

    void cmdVerSta_Click();  // "Starten", or "Abbrechen" while it runs
    void cmdVerKop_Click();  // the report to the clipboard
    // The report as text, one line per output line, then the summary.
    QString BerTex() const;
    VerLau& lauf() { return *lau_; }
    // Asked before every start: a German reason why the test must not run
    // now (another user of the outputs), or empty.
    std::function<QString()> startSperre;

    QLabel* lblVerHin = nullptr;
    QProgressBar* prgVer = nullptr;
    QTreeWidget* lstVerBer = nullptr;
    QLabel* lblVerSum = nullptr;
    QPushButton *cmdVerSta = nullptr, *cmdVerKop = nullptr, *cmdVerSch = nullptr;

protected:
    void reject() override;  // Esc and the close button: end a run, else close

private:
    void BerZei(const VerBer& ber);
    void KnoZei();

    VerLau* lau_;
};
