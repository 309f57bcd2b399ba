// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/MqtBru.h"

#include "modell/KanMod.h"
#include "modell/MonUhr.h"
#include "mqtt/MqtTls.h"
#include "mqtt/MqtTop.h"
#include "mqtt/MqtVer.h"
#include "shared/FarInd.h"

#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

constexpr Kanal Kanaele[] = {Kanal::E0, Kanal::E1, Kanal::A0, Kanal::A1};

}  // namespace

MqtBru::MqtBru(KanMod& mod, const MqtEin& ein, const QString& version, QObject* parent)
    : QObject(parent), mod_(mod), ein_(ein), version_(version), wurzel_(MqtWurzel(ein))
{
    ver_ = new MqtVer(ein_.ziel, MqtKenn(ein_), this);
    sende_ = new QTimer(this);
    sende_->setSingleShot(true);
    sende_->setTimerType(Qt::PreciseTimer);
    connect(sende_, &QTimer::timeout, this, &MqtBru::senden);
    for (Kanal k : Kanaele) {
        const int n = int(k);
        const uint8_t w = mod_.wert(k);
        for (int b = 0; b < 8; ++b) {
            const int i = n * 8 + b;
            th_[size_t(i)].topic = MqtBitTop(wurzel_, k, b);
            th_[size_t(Flanken + i)].topic = MqtBitTop(wurzel_, k, b) + "/flanken";
            bit_[size_t(i)] = (w >> b) & 1;
            setzen(i, bit_[size_t(i)] ? QByteArrayLiteral("ON") : QByteArrayLiteral("OFF"));
            setzen(Flanken + i, "0");
        }
        th_[size_t(BitAnz + n)].topic = MqtKanTop(wurzel_, k);
        setzen(BitAnz + n, QByteArray::number(w));
    }
    th_[RatEin].topic = wurzel_ + "/zyklen/ein";
    th_[RatAus].topic = wurzel_ + "/zyklen/aus";
    th_[ProSch].topic = wurzel_ + "/programm/schritt";
    th_[Zustand].topic = wurzel_ + "/zustand";
    marke_ = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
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
        if (ein_.geraet && !offen.isEmpty())
            konfigSenden(0);
        else
            for (int i : offen)
                konfigSenden(i);
    });

    // Every change of a bit in its order, also two within one frame.
    connect(&mod_, &KanMod::farbeGeaendert, this,
            [this](Kanal k, int16_t bit, int16_t farbe) { bitNeu(k, bit, farbe != FarWei); });
    connect(&mod_, &KanMod::nameGeaendert, this, [this](Kanal k, int16_t bit) {
        zustandAlt();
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

bool MqtBru::starten(MqtZug& zug, QString* fehler, std::unique_ptr<MqtTls> tls)
{
    if (ein_.ziel.tls && !tls) {
        tls = MqtTls::bauen(ein_, fehler);
        if (!tls)
            return false;
    }
    if (!ver_->einrichten(zug, std::move(tls), wurzel_ + "/status", "offline", fehler))
        return false;
    ver_->starten();
    return true;
}

void MqtBru::beenden()
{
    if (ver_->verbunden()) {
        ver_->senden(wurzel_ + "/status", "offline", 1, true);
        ver_->senden(wurzel_ + "/instanz", QByteArray(), 1, true);
    }
    ver_->beenden();
}

void MqtBru::bitNeu(Kanal k, int bit, bool wert)
{
    const auto i = size_t(int(k) * 8 + bit);
    if (bit < 0 || bit > 7 || bit_[i] == wert)
        return;  // blue and red are both 1
    bit_[i] = wert;
    ++flanken_[i];
    setzen(int(i), wert ? QByteArrayLiteral("ON") : QByteArrayLiteral("OFF"));
    setzen(Flanken + int(i), QByteArray::number(flanken_[i]));
    int byte = 0;
    for (int b = 0; b < 8; ++b)
        byte |= int(bit_[size_t(int(k) * 8 + b)]) << b;
    setzen(BitAnz + int(k), QByteArray::number(byte));
    zustandAlt();
}

void MqtBru::zustandAlt()
{
    // Built when it is due, not at every change.
    zusAlt_ = true;
    th_[Zustand].offen = true;
    faellig(th_[Zustand].zuletztMs + AbsMs);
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
    if (t.aktuell == wert)
        return;
    t.aktuell = wert;
    if (wert != t.gesendet)
        t.zwischen = wert;
    t.offen = t.aktuell != t.gesendet || !t.zwischen.isNull();
    if (t.offen)
        faellig(t.zuletztMs + AbsMs);
}

void MqtBru::faellig(qint64 ms)
{
    // The one timer fires for the earliest topic due; a topic that is free
    // goes after the cycle that changed it (all its bits at once), however
    // long another topic still has to wait.
    const qint64 jetzt = MonMs();
    ms = std::max(ms, jetzt);
    if (sende_->isActive() && sendeMs_ <= ms)
        return;
    sendeMs_ = ms;
    sende_->start(int(ms - jetzt));
}

void MqtBru::planen()
{
    if (!ver_->verbunden())
        return;
    qint64 frueh = -1;
    for (const Thema& t : th_)
        if (t.offen)
            frueh = frueh < 0 ? t.zuletztMs + AbsMs : std::min(frueh, t.zuletztMs + AbsMs);
    if (frueh >= 0)
        faellig(frueh);
}

void MqtBru::senden()
{
    if (!ver_->verbunden())
        return;  // everything goes again at the next login
    const qint64 jetzt = MonMs();
    for (int i = 0; i < ThemaAnz; ++i) {
        Thema& t = th_[size_t(i)];
        if (!t.offen || t.zuletztMs + AbsMs > jetzt)
            continue;
        if (ver_->ausstehend() >= StauMax)
            return;  // resumed when the broker has taken some (MqtVer::geschrieben)
        if (i == Zustand && std::exchange(zusAlt_, false)) {
            std::array<uint8_t, 4> w{};
            std::array<MqtStaBit, BitAnz> b;
            for (int n = 0; n < BitAnz; ++n) {
                b[size_t(n)] = {bit_[size_t(n)], mod_.name(Kanal(n / 8), int16_t(n % 8)), flanken_[size_t(n)]};
                w[size_t(n / 8)] = uint8_t(w[size_t(n / 8)] | (int(bit_[size_t(n)]) << (n % 8)));
            }
            t.aktuell = MqtZusJso(w, b);
            t.zwischen.clear();
            if (t.aktuell == t.gesendet) {
                t.offen = false;
                continue;
            }
        }
        // A value that came and went since the last send is shown first,
        // for one bound; the latest follows.
        const QByteArray w = t.aktuell != t.gesendet || t.zwischen.isNull() ? t.aktuell : t.zwischen;
        if (!ver_->senden(t.topic, w, 0, true))
            return;
        t.gesendet = w;
        t.zwischen.clear();
        t.offen = t.aktuell != t.gesendet;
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
    ver_->abonnieren(wurzel_ + "/zustand/set", 1);
    ver_->abonnieren(wurzel_ + "/status", 0);
    ver_->abonnieren(wurzel_ + "/instanz", 0);
    pruefen_ = frueher_;
    frueher_ = true;
    ver_->senden(wurzel_ + "/instanz", marke_, 1, true);
    ver_->senden(wurzel_ + "/status", "online", 1, true);
    // The one discovery form in use; what the other form left retained is
    // removed when the broker hands it over (nachricht).
    ver_->abonnieren(andereKon(), 0);
    if (ein_.discovery && ein_.geraet) {
        konfigSenden(0);
    } else {
        for (int i = 0; i < BitAnz; ++i)
            konfigSenden(i);
    }
    for (Thema& t : th_) {
        t.gesendet.clear();
        t.zwischen.clear();
        t.offen = true;
        t.zuletztMs = -1'000'000;
    }
    zusAlt_ = true;
    senden();
}

QByteArray MqtBru::andereKon() const
{
    // Device-based: the per-entity configs under our id; per entity (or
    // none): the device's.
    return ein_.discovery && ein_.geraet
               ? ein_.discPraefix.toUtf8() + "/+/" + MqtKenId(ein_).toUtf8() + "/+/config"
               : MqtGerTop(ein_);
}

void MqtBru::konfigSenden(int i)
{
    if (!ver_->verbunden())
        return;
    if (ein_.discovery && ein_.geraet) {
        // One message for the device; sent once for all names changed together.
        std::array<std::array<QString, 8>, 4> n;
        for (int b = 0; b < BitAnz; ++b)
            n[size_t(b / 8)][size_t(b % 8)] = mod_.name(Kanal(b / 8), int16_t(b % 8));
        ver_->senden(MqtGerTop(ein_), MqtGerKonfig(ein_, n, version_), 1, true);
        return;
    }
    const auto k = Kanal(i / 8);
    const int bit = i % 8;
    // Without discovery, configs a former run left retained are removed.
    ver_->senden(MqtKonTop(ein_, k, bit),
                 ein_.discovery ? MqtKonfig(ein_, k, bit, mod_.name(k, int16_t(bit)), version_) : QByteArray(), 1, true);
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

void MqtBru::gespeichertMel(const QByteArray& topic, const QByteArray& nutz)
{
    // Said once per stored message, not again at every login.
    if (const auto it = gespeichert_.constFind(topic); it != gespeichert_.constEnd() && *it == nutz)
        return;
    gespeichert_.insert(topic, nutz);  // bounded: our command topics only
    const QString t = QString::fromUtf8(topic);
    const QString text =
        QStringLiteral("%1: „%2“ abgewiesen: der Befehl trägt das Retain-Flag und kann ein alter sein, den der "
                       "Broker aufbewahrt und bei jeder Anmeldung wieder ausliefert; nichts geschaltet. Befehle ohne "
                       "Retain-Flag senden; den gespeicherten löschen: mosquitto_pub -r -n -t '%1'")
            .arg(t, MqtNutTex(nutz));
    fehlerSenden(text);
    emit meldung(QStringLiteral("MQTT: ") + text, false);
}

void MqtBru::jsonBefehl(const QByteArray& topic, const QByteArray& nutz)
{
    uint8_t a0 = mod_.wert(Kanal::A0), a1 = mod_.wert(Kanal::A1);
    const uint8_t alt0 = a0, alt1 = a1;
    QString warum;
    if (!MqtJsoAnw(nutz, a0, a1, &warum)) {
        fehlerSenden(QStringLiteral("%1: „%2“ %3; nichts geschaltet.").arg(QString::fromUtf8(topic), MqtNutTex(nutz), warum));
        return;
    }
    if (mod_.belegt()) {
        fehlerSenden(QStringLiteral("%1: „%2“ abgewiesen: die Schnittstelle ist belegt (ein Verdrahtungstest "
                                    "läuft); nichts geschaltet.")
                         .arg(QString::fromUtf8(topic), MqtNutTex(nutz)));
        return;
    }
    if (a0 != alt0)
        mod_.ausFernSet(Kanal::A0, a0);
    if (a1 != alt1)
        mod_.ausFernSet(Kanal::A1, a1);
    mod_.einFernLes();
}

void MqtBru::nachricht(const QByteArray& topic, const QByteArray& nutz, bool retain)
{
    if (topic == wurzel_ + "/status") {
        if (nutz != "online")
            ver_->senden(wurzel_ + "/status", "online", 1, true);
        return;
    }
    if (!nutz.isEmpty() && MqtTopPas(andereKon(), topic)) {
        ver_->senden(topic, QByteArray(), 1, true);
        return;
    }
    if (topic == wurzel_ + "/instanz") {
        // The retained token comes before our own, sent after subscribing.
        if (!std::exchange(pruefen_, false) || nutz.isEmpty())
            return;
        if (nutz == marke_) {
            ver_->doppelt(false);
            return;
        }
        const QString kenn = MqtKenn(ein_);
        ver_->doppelt(true, QStringLiteral("ein anderes Programm meldet sich mit derselben Kennung „%1“ an").arg(kenn));
        if (!std::exchange(doppeltGemeldet_, true))
            emit meldung(QStringLiteral("MQTT: ein anderes Programm meldet sich mit derselben Kennung „%1“ am Broker "
                                        "an (ein zweites mit --mqtt-name=%2?); der Broker trennt dann jeweils die "
                                        "ältere Verbindung. Dieses Programm wartet nach jeder Trennung mindestens "
                                        "%3 s, statt die Verbindung sofort zurückzuholen. Abhilfe: jedem Programm "
                                        "einen eigenen Namen geben.")
                             .arg(kenn, ein_.name)
                             .arg(MqtVer::UebMinMs / 1000),
                         true);
        return;
    }
    const MqtBef b = MqtBefLes(wurzel_, topic, nutz);
    if (b.art == MqtBef::Art::Fremd)
        return;
    // A stored command may be hours old: never applied, whatever it says.
    if (retain) {
        gespeichertMel(topic, nutz);
        return;
    }
    switch (b.art) {
    case MqtBef::Art::Fremd:
        return;
    case MqtBef::Art::Fehler:
        fehlerSenden(b.fehler);
        return;
    case MqtBef::Art::Json:
        jsonBefehl(topic, nutz);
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
