// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/MqtBru.h"

#include "modell/KanMod.h"
#include "modell/MonUhr.h"
#include "mqtt/MqtTop.h"
#include "mqtt/MqtVer.h"

#include <QTimer>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

constexpr Kanal Kanaele[] = {Kanal::E0, Kanal::E1, Kanal::A0, Kanal::A1};

}  // namespace

MqtBru::MqtBru(KanMod& mod, const MqtEin& ein, const QString& version, QObject* parent)
    : QObject(parent), mod_(mod), ein_(ein), version_(version), wurzel_(MqtWurzel(ein.name))
{
    ver_ = new MqtVer(ein_.ziel, QStringLiteral("yrn-win-") + ein_.name, this);
    sende_ = new QTimer(this);
    sende_->setSingleShot(true);
    sende_->setTimerType(Qt::PreciseTimer);
    connect(sende_, &QTimer::timeout, this, &MqtBru::senden);
    for (Kanal k : Kanaele) {
        const int n = int(k);
        for (int b = 0; b < 8; ++b)
            th_[size_t(n * 8 + b)].topic = MqtBitTop(wurzel_, k, b);
        th_[size_t(BitAnz + n)].topic = MqtKanTop(wurzel_, k);
        kanalLesen(k);
    }
    th_[RatEin].topic = wurzel_ + "/zyklen/ein";
    th_[RatAus].topic = wurzel_ + "/zyklen/aus";
    th_[ProSch].topic = wurzel_ + "/programm/schritt";
    raten();
    schrittSet(0);

    rate_ = new QTimer(this);
    rate_->setInterval(1000);
    connect(rate_, &QTimer::timeout, this, [this] {
        raten();
        // A new second: the count of the last one is said first, in its place.
        fehSek_ = 0;
        if (const int unter = std::exchange(fehUnter_, 0); unter > 0)
            fehlerSenden(QStringLiteral("%1 weitere fehlerhafte oder abgewiesene Befehle in der letzten Sekunde "
                                        "nicht einzeln gemeldet.")
                             .arg(unter));
    });
    rate_->start();
    namen_ = new QTimer(this);
    namen_->setSingleShot(true);
    namen_->setInterval(300);  // a name typed letter by letter is sent once
    connect(namen_, &QTimer::timeout, this, [this] {
        const QSet<int> offen = std::exchange(namOffen_, {});
        for (int i : offen)
            konfigSenden(i);
    });

    connect(&mod_, &KanMod::farbeGeaendert, this, [this](Kanal k, int16_t, int16_t) { kanalLesen(k); });
    connect(&mod_, &KanMod::nameGeaendert, this, [this](Kanal k, int16_t bit) {
        if (!ein_.discovery)
            return;
        namOffen_.insert(int(k) * 8 + bit);
        namen_->start();
    });
    connect(ver_, &MqtVer::verbundenMel, this, &MqtBru::verbunden);
    connect(ver_, &MqtVer::nachricht, this, &MqtBru::nachricht);
    connect(ver_, &MqtVer::geschrieben, this, [this] {
        if (ver_->ausstehend() < StauMax / 2)
            planen();
    });
    connect(ver_, &MqtVer::meldung, this, [this](const QString& text) {
        emit meldung(text, !ver_->verbunden());
    });
}

MqtBru::~MqtBru() = default;

bool MqtBru::starten(MqtZug& zug, QString* fehler)
{
    if (!ver_->einrichten(zug, ein_.ca, wurzel_ + "/status", "offline", fehler))
        return false;
    ver_->starten();
    return true;
}

void MqtBru::beenden()
{
    if (ver_->verbunden())
        ver_->senden(wurzel_ + "/status", "offline", 1, true);
    ver_->beenden();
}

void MqtBru::kanalLesen(Kanal k)
{
    const int n = int(k);
    const uint8_t w = mod_.wert(k);
    for (int b = 0; b < 8; ++b)
        setzen(n * 8 + b, (w >> b) & 1 ? QByteArrayLiteral("ON") : QByteArrayLiteral("OFF"));
    setzen(BitAnz + n, QByteArray::number(w));
}

void MqtBru::schrittSet(int nr)
{
    setzen(ProSch, QByteArray::number(nr));
}

void MqtBru::raten()
{
    setzen(RatEin, QByteArray::number(std::lround(mod_.ein().zykProSek())));
    setzen(RatAus, QByteArray::number(std::lround(mod_.aus().zykProSek())));
}

void MqtBru::setzen(int i, const QByteArray& wert)
{
    Thema& t = th_[size_t(i)];
    if (t.aktuell == wert && !t.offen)
        return;
    t.aktuell = wert;
    t.offen = t.aktuell != t.gesendet;
    if (t.offen && !sende_->isActive())
        sende_->start(0);  // after the cycle that changed it: all its bits at once
}

void MqtBru::planen()
{
    if (!ver_->verbunden())
        return;
    qint64 frueh = -1;
    for (const Thema& t : th_)
        if (t.offen)
            frueh = frueh < 0 ? t.zuletztMs + AbsMs : std::min(frueh, t.zuletztMs + AbsMs);
    if (frueh < 0)
        return;
    const qint64 warte = std::max<qint64>(0, frueh - MonMs());
    if (!sende_->isActive() || sende_->remainingTime() > warte)
        sende_->start(int(warte));
}

void MqtBru::senden()
{
    if (!ver_->verbunden())
        return;  // everything goes again at the next login
    const qint64 jetzt = MonMs();
    for (Thema& t : th_) {
        if (!t.offen || t.zuletztMs + AbsMs > jetzt)
            continue;
        if (ver_->ausstehend() >= StauMax)
            return;  // resumed when the broker has taken some (MqtVer::geschrieben)
        if (!ver_->senden(t.topic, t.aktuell, 0, true))
            return;
        t.gesendet = t.aktuell;
        t.offen = false;
        t.zuletztMs = jetzt;
    }
    planen();
}

void MqtBru::verbunden()
{
    for (Kanal k : {Kanal::A0, Kanal::A1}) {
        ver_->abonnieren(MqtKanTop(wurzel_, k) + "/set", 1);
        ver_->abonnieren(MqtKanTop(wurzel_, k) + "/+/set", 1);
    }
    // A last will of an earlier connection that the broker sends late
    // would say "offline" while this one is up: it is answered below.
    ver_->abonnieren(wurzel_ + "/status", 1);
    ver_->senden(wurzel_ + "/status", "online", 1, true);
    for (int i = 0; i < BitAnz; ++i)
        konfigSenden(i);
    for (Thema& t : th_) {
        t.gesendet.clear();
        t.offen = true;
        t.zuletztMs = -1'000'000;
    }
    senden();
}

void MqtBru::konfigSenden(int i)
{
    if (!ver_->verbunden())
        return;
    const auto k = Kanal(i / 8);
    const int bit = i % 8;
    // Without discovery, configs a former run left retained are removed.
    ver_->senden(MqtKonTop(ein_.name, k, bit),
                 ein_.discovery ? MqtKonfig(ein_.name, k, bit, mod_.name(k, int16_t(bit)), version_) : QByteArray(), 1,
                 true);
}

void MqtBru::fehlerSenden(const QString& text)
{
    if (fehSek_ >= FehProSek) {
        ++fehUnter_;
        return;
    }
    ++fehSek_;
    ver_->senden(wurzel_ + "/fehler", text.toUtf8(), 1, false);
}

void MqtBru::nachricht(const QByteArray& topic, const QByteArray& nutz)
{
    if (topic == wurzel_ + "/status") {
        if (nutz != "online")
            ver_->senden(wurzel_ + "/status", "online", 1, true);
        return;
    }
    const MqtBef b = MqtBefLes(wurzel_, topic, nutz);
    switch (b.art) {
    case MqtBef::Art::Fremd:
        return;
    case MqtBef::Art::Fehler:
        fehlerSenden(b.fehler);
        return;
    case MqtBef::Art::Bit:
    case MqtBef::Art::Byte:
        break;
    }
    uint8_t neu = b.wert;
    if (b.art == MqtBef::Art::Bit) {
        const uint8_t alt = mod_.wert(b.kanal);
        const auto maske = uint8_t(1u << b.bit);
        neu = b.tun == MqtBef::Tun::Ein ? uint8_t(alt | maske)
              : b.tun == MqtBef::Tun::Aus ? uint8_t(alt & ~maske)
                                          : uint8_t(alt ^ maske);
    }
    if (!mod_.ausFernSet(b.kanal, neu)) {
        fehlerSenden(QStringLiteral("%1: „%2“ abgewiesen: die Schnittstelle ist belegt (ein Verdrahtungstest "
                                    "läuft); nichts geschaltet.")
                         .arg(QString::fromUtf8(topic), MqtNutTex(nutz)));
        return;
    }
    // No one can poll over MQTT: what the write did to the inputs is read
    // once, as a Modbus client would read it.
    mod_.einFernLes();
}
