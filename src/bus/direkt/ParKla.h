// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Holds /dev/parportN open and claimed exclusively (PPEXCL, then PPCLAIM),
// so the kernel's printer driver cannot use the port while the program
// drives the module. Released when destroyed.
#include "bus/direkt/PorErk.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class ParKla {
public:
    ParKla() = default;
    ~ParKla();
    ParKla(ParKla&& o) noexcept;
    ParKla& operator=(ParKla&& o) noexcept;
    ParKla(const ParKla&) = delete;
    ParKla& operator=(const ParKla&) = delete;

    // Opens and claims the device; an invalid holder where it cannot be
    // opened or another driver uses the port, with what happened in *zus
    // and the system's reason in *grund. The kernel's driver writes the
    // control register while it claims the port (PPCLAIM restores its saved
    // state and ppdev then enables the port's interrupt); vorher runs just
    // before that, once the device is open, so the caller can bring the
    // lines into a state where those writes latch nothing.
    static ParKla oeffnen(const QString& geraet, KlaZus* zus, QString* grund = nullptr,
                          const std::function<void()>& vorher = {});

    bool gueltig() const { return fd_ >= 0; }

private:
    explicit ParKla(int fd) : fd_(fd) {}
    void freigeben();
    int fd_ = -1;
};

// The number N of the parportN at this base, looked up in
// <proc>/sys/dev/parport/parportN/base-addr, else in
// <sys>/class/parport/parportN/device/resources. The roots are parameters
// so tests can hand in a fake tree.
std::optional<int> ParNum(uint16_t basis, const QString& proc = QStringLiteral("/proc"),
                          const QString& sys = QStringLiteral("/sys"));

// The drivers registered on parportN (lp0, ppdev0, ...), from
// <proc>/sys/dev/parport/parportN/devices; any of them may drive the port.
QStringList ParHal(int nummer, const QString& proc = QStringLiteral("/proc"));
