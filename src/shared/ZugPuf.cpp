// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/ZugPuf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// About one frame of a 60 Hz screen.
constexpr int Bild = 16;
// What changes away from the focus is told at most this often per object
// (its last value always): a screen reader asks for it when the user comes
// to it, and a stream of changes elsewhere would hold up what the user
// does (Orca falls behind at a few hundred events a second).
constexpr qint64 Abstand = 1000;

quint64 Bits(const QAccessible::State& s)
{
    static_assert(sizeof(QAccessible::State) <= sizeof(quint64));
    quint64 b = 0;
    std::memcpy(&b, &s, sizeof(QAccessible::State));
    return b;
}

QAccessible::State Zustand(quint64 b)
{
    QAccessible::State s;
    // State is a plain set of bit fields; its constructor only zeroes them.
    std::memcpy(static_cast<void*>(&s), &b, sizeof(QAccessible::State));
    return s;
}

struct Eintrag {
    quint64 zustand = 0;  // the bits that may have changed
    bool bes = false, nam = false, wer = false;
};

// What was last sent of an object, to leave out what came back.
struct Gesagt {
    qint64 zuletzt = -Abstand;          // when something was last sent, ms
    quint64 zustand = 0, zusBek = 0;  // the bits and which of them are known
    QString bes, nam;
    QVariant wer;
    bool b = false, n = false, w = false;
};

void Handler(QAccessibleEvent* ev);

class Puffer : public QObject {
public:
    explicit Puffer(QObject* eltern) : QObject(eltern)
    {
        zeit_.setSingleShot(true);
        zeit_.setInterval(Bild);
        zeit_.setTimerType(Qt::PreciseTimer);
        connect(&zeit_, &QTimer::timeout, this, [this] { leeren(false); });
        uhr_.start();
    }

    static Puffer* ich()
    {
        static QPointer<Puffer> p;
        if (!p && QCoreApplication::instance())
            p = new Puffer(QCoreApplication::instance());
        return p;
    }

    void nehmen(QAccessibleEvent* ev)
    {
        QAccessibleInterface* a = ev->accessibleInterface();
        const QAccessible::Event art = ev->type();
        const bool sammeln = art == QAccessible::StateChanged || art == QAccessible::NameChanged
                             || art == QAccessible::DescriptionChanged || art == QAccessible::ValueChanged;
        if (!a || !sammeln) {
            // What waits for the same object goes first, whatever its turn.
            leeren(false, a ? QAccessible::uniqueId(a) : 0);
            weiter(ev);
            return;
        }
        // A change while the object is not showing (a window being built,
        // a hidden part) is nobody's news.
        if (auto* w = qobject_cast<QWidget*>(a->object()); w && !w->isVisible())
            return;
        const QAccessible::Id id = QAccessible::uniqueId(a);
        if (!offen_.contains(id))
            reihe_.append(id);
        Eintrag& e = offen_[id];
        switch (art) {
        case QAccessible::StateChanged:
            e.zustand |= Bits(static_cast<QAccessibleStateChangeEvent*>(ev)->changedStates());
            break;
        case QAccessible::NameChanged: e.nam = true; break;
        case QAccessible::DescriptionChanged: e.bes = true; break;
        default: e.wer = true; break;
        }
        if (!zeit_.isActive() || (beimFokus(a) && zeit_.remainingTime() > Bild))
            zeit_.start(Bild);
    }

    // Sends what is due: near the focus everything, elsewhere what has
    // waited long enough (or everything, with alles).
    void leeren(bool alles, QAccessible::Id auch = 0)
    {
        zeit_.stop();
        if (reihe_.isEmpty())
            return;
        const qint64 jetzt = uhr_.elapsed();
        QList<QAccessible::Id> reihe;
        QHash<QAccessible::Id, Eintrag> offen;
        QList<QAccessible::Id> warten;
        qint64 naechst = -1;
        for (QAccessible::Id id : std::exchange(reihe_, {})) {
            QAccessibleInterface* a = QAccessible::accessibleInterface(id);
            if (!a || !a->isValid())
                continue;
            const qint64 frei = gesagt_.value(id).zuletzt + Abstand;
            if (alles || jetzt >= frei || id == auch || beimFokus(a)) {
                reihe.append(id);
                offen.insert(id, offen_.take(id));
            } else {
                warten.append(id);
                naechst = naechst < 0 ? frei : std::min(naechst, frei);
            }
        }
        reihe_ = warten;
        for (auto it = offen_.begin(); it != offen_.end();)
            it = reihe_.contains(it.key()) ? std::next(it) : offen_.erase(it);
        if (naechst >= 0)
            zeit_.start(static_cast<int>(std::max<qint64>(Bild, naechst - jetzt)));
        // Names first: a state change makes a screen reader speak the
        // object again, with the names of its labels as they are now.
        for (int gang = 0; gang < 4; ++gang)
            for (QAccessible::Id id : reihe) {
                QAccessibleInterface* a = QAccessible::accessibleInterface(id);
                if (!a || !a->isValid() || !zeigt(a))
                    continue;
                const Eintrag& e = offen[id];
                Gesagt& g = gesagt_[id];
                g.zuletzt = jetzt;
                if (gang == 0 && e.nam) {
                    const QString n = a->text(QAccessible::Name);
                    if (!g.n || n != g.nam) {
                        g.nam = n, g.n = true;
                        QAccessibleEvent ev(a, QAccessible::NameChanged);
                        weiter(&ev);
                    }
                } else if (gang == 1 && e.bes) {
                    const QString b = a->text(QAccessible::Description);
                    if (!g.b || b != g.bes) {
                        g.bes = b, g.b = true;
                        QAccessibleEvent ev(a, QAccessible::DescriptionChanged);
                        weiter(&ev);
                    }
                } else if (gang == 2 && e.wer && a->valueInterface()) {
                    const QVariant w = a->valueInterface()->currentValue();
                    if (!g.w || w != g.wer) {
                        g.wer = w, g.w = true;
                        QAccessibleValueChangeEvent ev(a, w);
                        weiter(&ev);
                    }
                } else if (gang == 3 && e.zustand) {
                    const quint64 nun = Bits(a->state()) & e.zustand;
                    // Bits whose value is known and the same say nothing.
                    const quint64 neu = e.zustand & ~(g.zusBek & ~(nun ^ g.zustand));
                    g.zustand = (g.zustand & ~e.zustand) | nun;
                    g.zusBek |= e.zustand;
                    if (neu) {
                        QAccessibleStateChangeEvent ev(a, Zustand(neu));
                        weiter(&ev);
                    }
                }
            }
    }

    QAccessible::UpdateHandler vorher_ = nullptr;

private:
    // The focused widget and the labels that name it.
    static bool beimFokus(QAccessibleInterface* a)
    {
        QWidget* fokus = QApplication::focusWidget();
        QObject* o = a->object();
        if (!fokus || !o)
            return false;
        if (o == fokus)
            return true;
        auto* lbl = qobject_cast<QLabel*>(o);
        return lbl && lbl->buddy() == fokus;
    }

    static bool zeigt(QAccessibleInterface* a)
    {
        if (auto* w = qobject_cast<QWidget*>(a->object()))
            if (!w->isVisible() || w->window()->isMinimized())
                return false;
        const QAccessible::State s = a->state();
        return !s.invisible;
    }

    // To the bridge: past the handler, and back.
    void weiter(QAccessibleEvent* ev)
    {
        if (vorher_) {
            vorher_(ev);
            return;
        }
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(ev);
        QAccessible::installUpdateHandler(Handler);
    }

    QTimer zeit_;
    QElapsedTimer uhr_;
    QList<QAccessible::Id> reihe_;
    QHash<QAccessible::Id, Eintrag> offen_;
    QHash<QAccessible::Id, Gesagt> gesagt_;
};

void Handler(QAccessibleEvent* ev)
{
    if (Puffer* p = Puffer::ich())
        p->nehmen(ev);
}

QAccessibleInterface* Zug(QObject* o)
{
    return o ? QAccessible::queryAccessibleInterface(o) : nullptr;
}

}  // namespace

void ZugPufEin()
{
    static bool einmal = false;
    if (einmal || !Puffer::ich())
        return;
    einmal = true;
    Puffer::ich()->vorher_ = QAccessible::installUpdateHandler(Handler);
}

void ZugZus(QAccessibleInterface* a, QAccessible::State welche)
{
    if (!a || !QAccessible::isActive())
        return;
    ZugPufEin();
    QAccessibleStateChangeEvent ev(a, welche);
    QAccessible::updateAccessibility(&ev);
}

void ZugBes(QAccessibleInterface* a)
{
    if (!a || !QAccessible::isActive())
        return;
    ZugPufEin();
    QAccessibleEvent ev(a, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&ev);
}

void ZugNam(QAccessibleInterface* a)
{
    if (!a || !QAccessible::isActive())
        return;
    ZugPufEin();
    QAccessibleEvent ev(a, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&ev);
}

void ZugZus(QObject* o, QAccessible::State welche) { ZugZus(Zug(o), welche); }
void ZugBes(QObject* o) { ZugBes(Zug(o)); }
void ZugNam(QObject* o) { ZugNam(Zug(o)); }

void ZugPufLee()
{
    if (Puffer* p = Puffer::ich())
        p->leeren(false);
}

void ZugPufNeh(QAccessibleEvent* ev)
{
    ZugPufEin();
    Handler(ev);
}
