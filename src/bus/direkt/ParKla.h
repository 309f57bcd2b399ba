#pragma once
// Holds /dev/parportN open and claimed exclusively (PPEXCL, then PPCLAIM),
// so the kernel's printer driver cannot use the port while the program
// drives the module. Released when destroyed.
#include <QString>
#include <cstdint>
#include <optional>

class ParKla {
public:
    ParKla() = default;
    ~ParKla();
    ParKla(ParKla&& o) noexcept;
    ParKla& operator=(ParKla&& o) noexcept;
    ParKla(const ParKla&) = delete;
    ParKla& operator=(const ParKla&) = delete;

    // Opens and claims the device; an invalid holder (and the reason in
    // *grund) where it cannot be opened or another driver uses the port.
    static ParKla oeffnen(const QString& geraet, QString* grund = nullptr);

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
