// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding a parallel port and deciding on the backend, as pure functions:
// the texts of /proc/ioports, /proc/sys/dev/parport/*/base-addr,
// /sys/class/parport/*/device/resources and /sys/kernel/security/lockdown go
// in, facts and a decision come out. The system calls live in DirPor and
// RecAbl; nothing here touches the machine.
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

inline constexpr uint16_t PorBasStd = 0x378;  // the classic LPT1 base
// The bases the direct backend accepts: above the motherboard's legacy
// devices, with all three registers inside the 16-bit I/O space.
inline constexpr uint16_t PorBasMin = 0x0100;
inline constexpr uint16_t PorBasMax = 0xFFFD;

struct IoBer {  // one line of /proc/ioports
    uint32_t anf = 0;
    uint32_t end = 0;
    QString name;
};

// Parses /proc/ioports-style text; lines that do not fit are skipped.
QList<IoBer> IoPorLes(const QString& text);
// True when the text hides the addresses (readers without CAP_SYS_ADMIN
// see every range as 0000-0000).
bool IoPorVerborgen(const QList<IoBer>& bereiche);
// True when one parport region covers base .. base+2.
bool IoPorPar(const QList<IoBer>& bereiche, uint16_t basis);

// The base address from a /proc/sys/dev/parport/parportN/base-addr text
// ("888\t1912"), decimal.
std::optional<uint16_t> ParBasLes(const QString& text);
// The first I/O range start from a /sys/class/parport/parportN/device/
// resources text ("state = active\nio 0x378-0x37f\n...").
std::optional<uint16_t> ParResLes(const QString& text);
// True when the lockdown text shows integrity or confidentiality selected
// ("none [integrity] confidentiality").
bool SperAkt(const QString& text);

// Reads a hexadecimal port base ("0xE010", "e010", "378"). Empty result and
// a German reason in *fehler on bad input.
std::optional<uint16_t> BasLes(const QString& text, QString* fehler);

// What became of the claim of /dev/parportN for the port.
enum class KlaZus {
    KeinGer,      // no device for this port (ppdev not loaded): nothing to claim
    Beansprucht,  // held exclusively by this program
    Belegt,       // another holder has the port: the printer driver or a second program
    KeinZugriff,  // the device cannot be opened or claimed here, e.g. no permission
};

// Everything the backend choice depends on.
struct PorLag {
    bool simulieren = false;     // --simulate given
    bool basisGenannt = false;   // --io-base given
    uint16_t basis = PorBasStd;
    bool archOk = false;         // direct I/O compiled in (Linux, x86)
    bool portDa = false;         // a parallel port is known at the base
    int recFeh = -1;             // errno of the permission request, 0 = granted, -1 = not asked
    bool sperre = false;         // kernel lockdown active
    bool abgelegt = true;        // every privilege dropped and the drop verified
    QString ablFeh;              // what remained, when the drop failed
    QString proPfa = QStringLiteral("/usr/bin/yrn-win");  // for the setcap hint
    KlaZus kla = KlaZus::KeinGer;
    QString klaGer;              // the device, e.g. /dev/parport0
    QString klaHal;              // the other holder as the kernel names it (lp0, ppdev0), if known
    QString klaGrund;            // the system's reason when the device could not be used
    QString benutzer;            // the user's login name, for the group hint
    bool root = false;           // still root after the drop: a plain root start
};

struct PorErg {
    bool direkt = false;
    QString hinweis;  // German: cause and remedy; empty when nothing needs saying
};

// The decision table: direct I/O only when a port is known at the base, the
// permission was granted, every privilege is gone again and no other holder
// has the port's device; otherwise the simulated module with a note, unless
// the user asked for it. A port that is driven without being held
// exclusively, and a start as root, get a note as well.
PorErg PorEnt(const PorLag& lag);

// Headless without --simulate never falls back to the simulated module: the
// port is refused unless the decision drives it directly and holds its
// device alone where one exists. Empty when it may run; otherwise the
// German cause and remedy. dienst: run by systemd as the unit yrn-win, whose
// remedies name the unit and its settings instead of a user.
QString PorKopFeh(const PorLag& lag, const PorErg& erg, bool dienst);

// The base as the program shows it: four upper-case hex digits with "0x".
QString BasTex(uint16_t basis);
