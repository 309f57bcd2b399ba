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
    thr_->join();
    thr_.reset();
    bus_.verliehen = false;
    mod_.aus().fortsetzen();
    mod_.ein().fortsetzen();
}

SchAuf::Start SchAuf::starten(qint64 dauerUs)
{
    if (thr_)
        return Start::Laeuft;
    if (dauerUs < DauMin || dauerUs > DauMax)
        return Start::Dauer;
    // The wiring test rests both sides while it has the bus.
    if (mod_.ein().pausiert() || mod_.aus().pausiert() || bus_.verliehen)
        return Start::Belegt;
    mod_.ein().pausieren();
    mod_.aus().pausieren();
    bus_.verliehen = true;
    abbruch_ = false;
    stand_ = 0;
    dauerUs_ = dauerUs;
    abUs_ = MonUs();
    PortIo& port = bus_.port();
    thr_ = std::make_unique<std::thread>([this, &port, dauerUs] {
        erg_ = SchLau(port, dauerUs, abbruch_, stand_);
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
    return std::clamp(double(MonUs() - abUs_) / double(dauerUs_), 0.0, 1.0);
}

void SchAuf::ende()
{
    if (!thr_)
        return;
    thr_->join();
    thr_.reset();
    bus_.verliehen = false;
    mod_.aus().fortsetzen();
    mod_.ein().fortsetzen();
    const SchErg erg = std::move(erg_);
    erg_ = {};
    emit fertig(erg);
}
