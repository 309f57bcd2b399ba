// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/KanZug.h"

#include "channels/KanWid.h"
#include "channels/NamZug.h"
#include "channels/ZeiScr.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "shared/Farben.h"
#include "shared/TexZug.h"
#include "shared/ZugPuf.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

namespace {

const char* const KanNam[4] = {"E0", "E1", "A0", "A1"};

bool Ausgang(Kanal k) { return k == Kanal::A0 || k == Kanal::A1; }

QString BitNam(Kanal k, int16_t bit)
{
    return QStringLiteral("%1.%2").arg(QLatin1String(KanNam[static_cast<int>(k)])).arg(bit);
}

QString AnzNam(int n)
{
    const auto k = static_cast<Kanal>(n / 8);
    return BitNam(k, static_cast<int16_t>(n % 8)) + (Ausgang(k) ? QStringLiteral(" Ausgang") : QStringLiteral(" Eingang"));
}

// One indicator of the field: a check box that is checked while the bit is
// 1 (or marked), a role every screen reader knows; its value "0", "1" or
// "markiert" as description; the one action "Umschalten" (an output, as a
// click) or "Markieren" (an input). No value interface: through it a
// screen reader would offer to raise and lower the bit besides.
class AnzZug : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AnzZug(AnzFel* fel, int n) : fel_(fel), n_(n) {}

    bool isValid() const override { return fel_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(fel_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }

    QString text(QAccessible::Text t) const override
    {
        if (!fel_)
            return QString();
        switch (t) {
        case QAccessible::Name: return AnzNam(n_);
        case QAccessible::Value:
        case QAccessible::Description: return KanZugWer(fel_->farbe(n_));
        default: return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!fel_)
            return QRect();
        const QRect r = fel_->box(n_);
        return QRect(fel_->parentWidget()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!fel_)
            return s;
        s.invisible = !fel_->isVisible();
        s.offscreen = !fel_->isVisible();
        s.disabled = !fel_->isEnabled();
        s.checkable = true;
        s.checked = fel_->farbe(n_) != FarWei;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // The action is named in German itself: Qt's AT-SPI bridge (6.4) passes
    // on an action's name only, not its localized name.
    QString aktion() const
    {
        return Ausgang(Kanal(n_ / 8)) ? QStringLiteral("Umschalten") : QStringLiteral("Markieren");
    }
    QStringList actionNames() const override { return {aktion()}; }
    QString localizedActionName(const QString& name) const override
    {
        return name == aktion() ? name : QString();
    }
    QString localizedActionDescription(const QString& name) const override
    {
        if (name != aktion())
            return QString();
        return Ausgang(Kanal(n_ / 8)) ? QStringLiteral("Schaltet das Ausgangsbit ein oder aus")
                                      : QStringLiteral("Setzt oder entfernt die Markierung des Eingangsbits");
    }
    void doAction(const QString& name) override
    {
        // Qt's own name of a check box's action is taken as well.
        if ((name != aktion() && name != toggleAction()) || !fel_)
            return;
        // As a click on the indicator: the window hands it to the model.
        emit fel_->geklickt(n_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<AnzFel> fel_;
    int n_;
};

// The field holds its 32 indicators and nothing else. Their interfaces are
// made on first request and live as long as the field's own.
class AnzFelZug : public QAccessibleWidget {
public:
    explicit AnzFelZug(AnzFel* w) : QAccessibleWidget(w, QAccessible::Grouping, QStringLiteral("Bitanzeigen")) {}
    ~AnzFelZug() override
    {
        for (QAccessible::Id id : kinder_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    AnzFel* fel() const { return static_cast<AnzFel*>(widget()); }

    int childCount() const override { return AnzFel::Anzahl; }
    QAccessibleInterface* child(int i) const override
    {
        if (i < 0 || i >= AnzFel::Anzahl)
            return nullptr;
        QAccessible::Id& id = kinder_[static_cast<size_t>(i)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new AnzZug(fel(), i));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* kind) const override
    {
        for (int i = 0; i < AnzFel::Anzahl; ++i)
            if (kinder_[static_cast<size_t>(i)] && QAccessible::accessibleInterface(kinder_[static_cast<size_t>(i)]) == kind)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint p = fel()->parentWidget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < AnzFel::Anzahl; ++i)
            if (fel()->box(i).contains(p))
                return child(i);
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Bitanzeigen");
        return QAccessibleWidget::text(t);
    }

private:
    mutable std::array<QAccessible::Id, AnzFel::Anzahl> kinder_{};
};

QAccessibleInterface* Fabrik(const QString& klasse, QObject* o)
{
    if (klasse == QLatin1String("AnzFel"))
        if (auto* f = qobject_cast<AnzFel*>(o))
            return new AnzFelZug(f);
    return nullptr;
}

}  // namespace

QString KanZugWer(int16_t farbe)
{
    if (farbe == FarRot)
        return QStringLiteral("markiert");
    return farbe == FarWei ? QStringLiteral("0") : QStringLiteral("1");
}

QString KanZugMs(int ms)
{
    return QStringLiteral("%1 ms").arg(ms);
}

void KanZugAuf(frmKanalSteu& fen, KanMod& mod)
{
    static const bool fabrik = (QAccessible::installFactory(Fabrik), true);
    Q_UNUSED(fabrik);

    const frmKanalSteu::Txt8* txt[4] = {&fen.txtEinKan0(), &fen.txtEinKan1(), &fen.txtAusKan0(), &fen.txtAusKan1()};
    QLabel* hex[4] = {fen.lblAnzKanE0(), fen.lblAnzKanE1(), fen.lblAnzKanA0(), fen.lblAnzKanA1()};
    QLabel* dez[4] = {fen.lblAnzKanE0D(), fen.lblAnzKanE1D(), fen.lblAnzKanA0D(), fen.lblAnzKanA1D()};
    for (int g = 0; g < 4; ++g) {
        const auto k = static_cast<Kanal>(g);
        for (int16_t i = 0; i < 8; ++i) {
            // The field is labelled by its bit label, which tells the bit's
            // value, so that a screen reader on the field knows the bit.
            QLineEdit* feld = (*txt[g])[static_cast<size_t>(i)];
            feld->setAccessibleName(BitNam(k, i) + QStringLiteral(" Name"));
            NamLblSet(fen.lblSP()[static_cast<size_t>(8 * g + i)], feld);
        }
        const QString kan = QLatin1String(KanNam[g]);
        hex[g]->setAccessibleName(kan + QStringLiteral(" hexadezimal"));
        dez[g]->setAccessibleName(kan + QStringLiteral(" dezimal"));
        TexLblWer(hex[g]);
        TexLblWer(dez[g]);
    }
    fen.cheEinAut()->setAccessibleName(QStringLiteral("Automatik Eingangskanäle"));
    fen.cheAusAut()->setAccessibleName(QStringLiteral("Automatik Ausgangskanäle"));
    // The label "Zeitinterval" over each bar names it with its side.
    for (QLabel* l : fen.findChildren<QLabel*>())
        if (auto* scr = qobject_cast<ZeiScr*>(l->buddy())) {
            const QString nam = scr == fen.scrTimEin() ? QStringLiteral("Zeitintervall Eingangskanäle")
                                                       : QStringLiteral("Zeitintervall Ausgangskanäle");
            scr->setZugNam(nam, l);
        }
    // Access keys for the operating box, where no menu has its letter: the
    // captions keep their exact texts (the state of a side is its caption),
    // so the keys are shortcuts without an underlined letter.
    fen.comEinHan()->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    fen.comAusHan()->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    fen.comKanEinLös()->setShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
    fen.comkanAusLös()->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    fen.comKanEinLös()->setAccessibleName(QStringLiteral("Eingangskanäle löschen"));
    fen.comkanAusLös()->setAccessibleName(QStringLiteral("Ausgangskanäle löschen"));
    // The operating buttons say their side and their caption.
    auto knopf = [&fen, &mod](Seite s) {
        QPushButton* k = s == Seite::Ein ? fen.comEinHan() : fen.comAusHan();
        const QString seite = s == Seite::Ein ? QStringLiteral("Eingangskanäle: ") : QStringLiteral("Ausgangskanäle: ");
        k->setAccessibleName(seite + mod.seite(s).knopfText());
    };
    knopf(Seite::Ein);
    knopf(Seite::Aus);
    QObject::connect(&mod.ein(), &BetSei::zustandGeaendert, &fen, [knopf] { knopf(Seite::Ein); });
    QObject::connect(&mod.aus(), &BetSei::zustandGeaendert, &fen, [knopf] { knopf(Seite::Aus); });

    // Changes are announced a frame later, once per object, through the
    // buffer; the widgets have taken them by the time these run, since the
    // window connected to the model first.
    AnzFel* fel = fen.anzFel();
    QObject::connect(&mod, &KanMod::farbeGeaendert, &fen, [fel, txt](Kanal k, int16_t bit, int16_t) {
        if (!QAccessible::isActive())
            return;
        NamZugMel((*txt[static_cast<int>(k)])[static_cast<size_t>(bit & 7)]);
        // The indicator: its checked state and its value text.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(fel)->child(8 * static_cast<int>(k) + (bit & 7));
        QAccessible::State wechsel;
        wechsel.checked = true;
        ZugZus(a, wechsel);
        ZugBes(a);
    });
    QObject::connect(&mod, &KanMod::anzeigeGeaendert, &fen, [hex, dez](Kanal k) {
        if (!QAccessible::isActive())
            return;
        ZugBes(hex[static_cast<size_t>(k)]);
        ZugBes(dez[static_cast<size_t>(k)]);
    });
}
