// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/SchLau.h"

#include "bus/ModBus.h"
#include "modell/MonUhr.h"

#include <QStringList>

#include <algorithm>

bool AuslTrifft(const SchAusl& t, uint16_t alt, uint16_t neu, bool erster)
{
    switch (t.art) {
    case SchAusl::Art::Sofort:
        return true;
    case SchAusl::Art::Steigend:
    case SchAusl::Art::Fallend: {
        if (erster)
            return false;
        const bool a = alt >> t.bit & 1, n = neu >> t.bit & 1;
        return t.art == SchAusl::Art::Steigend ? (!a && n) : (a && !n);
    }
    case SchAusl::Art::Muster:
        return (neu & t.maske) == (t.muster & t.maske);
    }
    return false;
}

bool MusLes(const QString& tex, int kanaele, uint32_t& wert, uint32_t& maske)
{
    wert = 0;
    maske = 0;
    const QStringList gruppen = tex.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (gruppen.size() > kanaele)
        return false;
    for (qsizetype k = 0; k < gruppen.size(); ++k) {
        const QString& g = gruppen[k];
        if (g.size() != 8)
            return false;
        for (int i = 0; i < 8; ++i) {
            const uint32_t bit = uint32_t(1) << (k * 8 + 7 - i);
            const QChar c = g[i].toLower();
            if (c == QLatin1Char('1'))
                wert |= bit;
            else if (c != QLatin1Char('0') && c != QLatin1Char('x'))
                return false;
            if (c != QLatin1Char('x'))
                maske |= bit;
        }
    }
    return true;
}

void SchAus::geben(int kanal, uint8_t wert)
{
    std::lock_guard<std::mutex> l(mx_);
    offen_.emplace_back(kanal, wert);
    da_.store(true, std::memory_order_release);
}

bool SchAus::nehmen(std::vector<std::pair<int, uint8_t>>& ziel)
{
    ziel.clear();
    if (!da_.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> l(mx_);
    ziel.swap(offen_);
    da_.store(false, std::memory_order_relaxed);
    return !ziel.empty();
}

bool SchAus::leer()
{
    std::lock_guard<std::mutex> l(mx_);
    return offen_.empty();
}

SchErg SchLau(PortIo& port, const SchPar& par, const std::atomic<bool>& abbruch, std::atomic<int64_t>& stand,
              SchAus* aus)
{
    // A bus object of its own: the nibble variables of the program's bus
    // are not touched from this thread.
    ModBus bus(port);
    bus.AltA0U = par.altAus[0];
    bus.AltA0O = par.altAus[1];
    bus.AltA1U = par.altAus[2];
    bus.AltA1O = par.altAus[3];
    SchErg erg;
    uint8_t a0 = par.a0, a1 = par.a1;
    const qint64 vorUs = par.ausl.art == SchAusl::Art::Sofort
                             ? 0
                             : par.dauerUs * std::clamp(par.ausl.vorProzent, 0, 100) / 100;
    const qint64 nachUs = par.dauerUs - vorUs;
    bool wartet = par.ausl.art != SchAusl::Art::Sofort;
    int e0 = -1, e1 = -1;
    const qint64 ab = MonUs();
    qint64 t = ab;
    qint64 ende = ab + par.dauerUs;
    std::vector<std::pair<int, uint8_t>> schreiben;
    uint16_t vorher = 0;
    bool erster = true;
    for (;;) {
        // Outputs first, so the sample after shows what they caused.
        bool ausNeu = false;
        if (aus && aus->nehmen(schreiben)) {
            for (const auto& [k, w] : schreiben)
                (k == 2 ? a0 : a1) = w;
            bus.HalA0U = a0 & 15;
            bus.HalA0O = a0 >> 4;
            bus.HalA1U = a1 & 15;
            bus.HalA1O = a1 >> 4;
            bus.AusKanSch();
            erg.geschrieben += int(schreiben.size());
            ausNeu = true;
        }
        bus.EinKanLes();
        const int n0 = bus.HalE0U | bus.HalE0O << 4;
        const int n1 = bus.HalE1U | bus.HalE1O << 4;
        if (n0 != e0 || n1 != e1 || ausNeu) {
            if (aus && (n0 != e0 || n1 != e1))
                aus->einSet(static_cast<uint8_t>(n0), static_cast<uint8_t>(n1));
            e0 = n0;
            e1 = n1;
            // Stamped when the transfer began, as a cycle is.
            erg.pun.push_back({t, {static_cast<uint8_t>(n0), static_cast<uint8_t>(n1), a0, a1}});
        }
        ++erg.lesungen;
        const uint16_t jetzt = static_cast<uint16_t>(n0 | n1 << 8);
        if (wartet) {
            if (AuslTrifft(par.ausl, vorher, jetzt, erster)) {
                wartet = false;
                erg.auslUs = t;
                erg.auslBisUs = MonUs();
                ende = t + nachUs;
            } else {
                // The ring buffer: only the last vorUs stay, and the sample
                // in force at their start.
                while (erg.pun.size() >= 2 && erg.pun[1].us <= t - vorUs)
                    erg.pun.pop_front();
                if (t - ab >= par.ausl.wartenUs) {
                    erg.zeitAus = true;
                    t = MonUs();
                    break;
                }
            }
        }
        vorher = jetzt;
        erster = false;
        if ((erg.lesungen & 255) == 0) {
            stand.store(erg.lesungen, std::memory_order_relaxed);
            if (abbruch.load(std::memory_order_relaxed)) {
                erg.abgebrochen = true;
                t = MonUs();
                break;
            }
        }
        t = MonUs();
        if (!wartet && t >= ende)
            break;
    }
    erg.ausgeloest = !wartet;
    if (par.ausl.art == SchAusl::Art::Sofort)
        erg.auslUs = erg.auslBisUs = ab;
    erg.bisUs = t;
    erg.abUs = ab;
    if (par.ausl.art != SchAusl::Art::Sofort && !erg.pun.empty()) {
        const qint64 bezug = erg.ausgeloest ? erg.auslUs : t;
        erg.abUs = std::max(ab, bezug - vorUs);
        erg.pun.front().us = std::max(erg.pun.front().us, erg.abUs);
    }
    erg.rateHz = t > ab ? double(erg.lesungen) * 1e6 / double(t - ab) : 0;
    erg.altAus = {bus.AltA0U, bus.AltA0O, bus.AltA1U, bus.AltA1O};
    stand.store(erg.lesungen, std::memory_order_relaxed);
    return erg;
}
