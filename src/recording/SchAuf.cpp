// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/SchAuf.h"

#include "bus/ModBus.h"
#include "modell/KanMod.h"
#include "modell/MonUhr.h"

#include <algorithm>

SchAuf::SchAuf(KanMod& mod, ModBus& bus, QObject* parent) : QObject(parent), mod_(mod), bus_(bus) {}

SchAuf::~SchAuf()
{
    if (!thr_)
        return;
    abbruch_ = true;
    mod_.ausUmleiten({});
    mod_.einQuelleSet({});
    thr_->join();
    thr_.reset();
    if (zurueck())
        mod_.ausZyk();
}

bool SchAuf::zurueck()
{
    // The worker's bus sent the outputs last: the program's bus takes over
    // what it sent, and what came after the worker stopped goes out now.
    // On the cycle thread, which owns the bus.
    const std::array<int16_t, 4> alt = erg_.altAus;
    mod_.mitBus([&alt](ModBus& b) {
        b.AltA0U = alt[0];
        b.AltA0O = alt[1];
        b.AltA1U = alt[2];
        b.AltA1O = alt[3];
        b.verliehen = false;
    });
    const bool offen = erg_.geschrieben > 0 || (aus_ && !aus_->leer());
    aus_.reset();
    mod_.aus().fortsetzen();
    mod_.ein().fortsetzen();
    return offen && !mod_.aus().laeuft();
}

SchAuf::Start SchAuf::starten(qint64 dauerUs, const SchAusl& ausl)
{
    if (thr_)
        return Start::Laeuft;
    if (dauerUs < DauMin || dauerUs > DauMax)
        return Start::Dauer;
    // The wiring test rests both sides while it has the bus.
    if (mod_.ein().pausiert() || mod_.aus().pausiert())
        return Start::Belegt;
    mod_.ein().pausieren();
    mod_.aus().pausieren();
    // Set on the cycle thread, which owns the bus; when this returns no
    // cycle touches the port any more.
    std::array<int16_t, 4> altAus{};
    mod_.mitBus([&altAus](ModBus& b) {
        b.verliehen = true;
        altAus = {b.AltA0U, b.AltA0O, b.AltA1U, b.AltA1O};
    });
    abbruch_ = false;
    stand_ = 0;
    dauerUs_ = dauerUs;
    abUs_ = MonUs();
    SchPar par;
    par.dauerUs = dauerUs;
    par.ausl = ausl;
    par.a0 = mod_.wert(Kanal::A0);
    par.a1 = mod_.wert(Kanal::A1);
    par.altAus = altAus;
    wartenUs_ = ausl.art == SchAusl::Art::Sofort ? 0 : ausl.wartenUs;
    aus_ = std::make_shared<SchAus>();
    std::shared_ptr<SchAus> aus = aus_;
    mod_.ausUmleiten([aus](Kanal k, uint8_t w) { aus->geben(k == Kanal::A0 ? 2 : 3, w); });
    // Reads meanwhile answer the capture's latest inputs.
    mod_.einQuelleSet([aus](Kanal k, uint8_t& w) {
        uint8_t e0 = 0, e1 = 0;
        if (!aus->ein(e0, e1))
            return false;
        w = k == Kanal::E0 ? e0 : e1;
        return true;
    });
    PortIo& port = bus_.port();
    thr_ = std::make_unique<std::thread>([this, &port, par, aus] {
        erg_ = SchLau(port, par, abbruch_, stand_, aus.get());
        // Back on the owner's thread; the object outlives the thread, as
        // its destructor joins it first.
        QMetaObject::invokeMethod(this, &SchAuf::ende, Qt::QueuedConnection);
    });
    return Start::Ok;
}

void SchAuf::abbrechen()
{
    abbruch_ = true;
}

double SchAuf::anteil() const
{
    if (!thr_ || dauerUs_ <= 0)
        return 0;
    // Waiting for a trigger counts against the longest wait and the duration.
    return std::clamp(double(MonUs() - abUs_) / double(dauerUs_ + wartenUs_), 0.0, 1.0);
}

void SchAuf::ende()
{
    if (!thr_)
        return;
    mod_.ausUmleiten({});
    mod_.einQuelleSet({});
    thr_->join();
    thr_.reset();
    const bool senden = zurueck();
    const SchErg erg = std::move(erg_);
    erg_ = {};
    emit fertig(erg);
    // After the result: a cycle it causes comes later in any recording.
    if (senden)
        mod_.ausZyk();
}
