// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmStartBild, "Startbildschirm": the first window. Three seconds after it
// is loaded its timer runs the start sequence StaAbl, which shows the texts
// and fills ten progress blocks, then opens the channel window and closes
// the start screen, six seconds after loading.
#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QTimer;
struct ProUmg;

// The clock of the start sequence: elapsed time since a start point, and a
// wait that keeps handling window events. Tests hand in their own.
class StaUhr {
public:
    virtual ~StaUhr() = default;
    virtual void starten() = 0;               // the start point T0
    virtual qint64 vergangen() const = 0;     // milliseconds since T0
    virtual void warten(qint64 msek) = 0;     // about msek, handling events meanwhile
};

// A monotonic clock; the wait runs a local event loop until a timer ends
// it, so the screen is repainted and no processor time is burnt.
class EchUhr final : public StaUhr {
public:
    void starten() override;
    qint64 vergangen() const override;
    void warten(qint64 msek) override;

private:
    QElapsedTimer t_;
};

class frmStartBild : public QWidget {
    Q_OBJECT
public:
    // kanSteuZeigen opens the channel window at the end of the sequence.
    frmStartBild(ProUmg& umg, std::function<void()> kanSteuZeigen, QWidget* parent = nullptr);
    ~frmStartBild() override;

    void UhrSet(std::unique_ptr<StaUhr> uhr);

    void Form_Load();
    void tmrStaTim1_Timer();
    void StaAbl();

    QLabel* Image1 = nullptr;
    QLabel *lblBauGru = nullptr, *lblKurFor = nullptr, *lblVerNum = nullptr, *lblDatIni = nullptr;
    QLabel* lblDatRan = nullptr;
    std::array<QLabel*, 10> lblDatFor{};
    QTimer* tmrStaTim1 = nullptr;

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    void KanSteuEinmal();

    std::function<void()> kanSteuZeigen_;
    std::unique_ptr<StaUhr> uhr_;
    bool gestartet_ = false;  // the sequence runs once, whatever the timer does
    bool beendet_ = false;    // the window is closing: the sequence stops
    bool gezeigt_ = false;    // the channel window has been opened
};
