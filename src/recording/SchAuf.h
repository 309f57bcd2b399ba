// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast capture ("Schnellaufzeichnung") on the channel model: for a
// chosen time a worker thread has the port to itself and reads E0 and E1 as
// fast as the port allows, after a trigger if one is set. Both operating
// sides rest meanwhile and resume as they were; the program's bus leaves the
// port alone until the thread is done. Remote writes of the outputs are not
// refused meanwhile: the model hands them over and the worker writes them
// between two samples.
#include "recording/SchLau.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

class KanMod;
class ModBus;

class SchAuf : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DauMin = 100'000;     // 0.1 s
    static constexpr qint64 DauMax = 10'000'000;  // 10 s
    // The port's limit: 1 us per access, 28 accesses per read transfer.
    static constexpr double GreIsa = 1e6 / 28.0;

    SchAuf(KanMod& mod, ModBus& bus, QObject* parent = nullptr);
    ~SchAuf() override;  // a capture still going is cancelled and waited for

    enum class Start { Ok, Laeuft, Belegt, Dauer };
    // Starts a capture of dauerUs (DauMin..DauMax). Refused while one runs,
    // while another addition holds the bus (a side paused by someone else),
    // or for a duration outside the range.
    Start starten(qint64 dauerUs, const SchAusl& ausl = {});
    void abbrechen();
    bool laeuft() const { return thr_ != nullptr; }
    // Progress 0..1 by the time passed, and the read transfers done.
    double anteil() const;
    int64_t lesungen() const { return stand_.load(std::memory_order_relaxed); }

signals:
    // On the owner's thread, once the port is back and the sides resume.
    void fertig(const SchErg& erg);

private:
    void ende();
    bool zurueck();  // true: outputs came that still need a cycle

    KanMod& mod_;
    ModBus& bus_;
    std::unique_ptr<std::thread> thr_;
    std::shared_ptr<SchAus> aus_;
    std::atomic<bool> abbruch_ = false;
    std::atomic<int64_t> stand_ = 0;
    qint64 abUs_ = 0;
    qint64 dauerUs_ = 0;
    qint64 wartenUs_ = 0;
    SchErg erg_;
};
