// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/KanZug.h"

#include "channels/KanWid.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "shared/Farben.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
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

// Where an indicator belongs; kept on the widget, so that its accessible
// interface, which Qt creates on demand, finds its model.
struct AnzOrt {
    QPointer<KanMod> mod;
    Kanal k = Kanal::E0;
    int16_t bit = 0;
};

AnzOrt Ort(const QObject* o)
{
    return {qobject_cast<KanMod*>(o->property("yrnModell").value<QObject*>()),
            static_cast<Kanal>(o->property("yrnKanal").toInt()), static_cast<int16_t>(o->property("yrnBit").toInt())};
}

// An indicator: its value as 0 or 1 and as text, and for an output bit
// "Umschalten" (as a click), for an input bit "Markieren".
class KreAnzZug : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // A check box that is checked while the bit is 1 (or marked): a role
    // every screen reader knows, which "indicator" is not on AT-SPI.
    explicit KreAnzZug(KreAnz* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}

    KreAnz* anz() const { return static_cast<KreAnz*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return KanZugWer(anz()->farbe());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        s.checkable = true;
        s.checked = anz()->farbe() != FarWei;
        return s;
    }

    // QAccessibleValueInterface: a mark counts 1, as in the byte value.
    QVariant currentValue() const override { return anz()->farbe() == FarWei ? 0 : 1; }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 1; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    // The action interface QAccessibleWidget brings along.
    QStringList actionNames() const override { return {toggleAction()}; }
    QString localizedActionName(const QString& name) const override
    {
        if (name != toggleAction())
            return QString();
        return Ausgang(Ort(anz()).k) ? QStringLiteral("Umschalten") : QStringLiteral("Markieren");
    }
    QString localizedActionDescription(const QString& name) const override
    {
        if (name != toggleAction())
            return QString();
        return Ausgang(Ort(anz()).k) ? QStringLiteral("Schaltet das Ausgangsbit ein oder aus")
                                     : QStringLiteral("Setzt oder entfernt die Markierung des Eingangsbits");
    }
    void doAction(const QString& name) override
    {
        const AnzOrt o = Ort(anz());
        if (name != toggleAction() || !o.mod)
            return;
        if (Ausgang(o.k))
            o.mod->ausBitKli(o.k, o.bit);
        else
            o.mod->einBitKli(o.k, o.bit);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The click areas lie over the indicators; a screen reader needs only the
// indicator.
class KliFlaZug : public QAccessibleWidget {
public:
    explicit KliFlaZug(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface* Fabrik(const QString& klasse, QObject* o)
{
    if (klasse == QLatin1String("KreAnz"))
        if (auto* k = qobject_cast<KreAnz*>(o))
            return new KreAnzZug(k);
    if (klasse == QLatin1String("KliFla"))
        if (auto* w = qobject_cast<QWidget*>(o))
            return new KliFlaZug(w);
    return nullptr;
}

// What a name field says besides its name: its bit's value, "A0.3 ist 1".
QString FelBes(Kanal k, int16_t bit, int16_t farbe)
{
    return BitNam(k, bit) + QStringLiteral(" ist ") + KanZugWer(farbe);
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

    const frmKanalSteu::Anz8* anz[4] = {&fen.shaKanE0(), &fen.shaKanE1(), &fen.shaKanA0(), &fen.shaKanA1()};
    const frmKanalSteu::Txt8* txt[4] = {&fen.txtEinKan0(), &fen.txtEinKan1(), &fen.txtAusKan0(), &fen.txtAusKan1()};
    QLabel* hex[4] = {fen.lblAnzKanE0(), fen.lblAnzKanE1(), fen.lblAnzKanA0(), fen.lblAnzKanA1()};
    QLabel* dez[4] = {fen.lblAnzKanE0D(), fen.lblAnzKanE1D(), fen.lblAnzKanA0D(), fen.lblAnzKanA1D()};
    for (int g = 0; g < 4; ++g) {
        const auto k = static_cast<Kanal>(g);
        const QString art = Ausgang(k) ? QStringLiteral("Ausgang") : QStringLiteral("Eingang");
        for (int16_t i = 0; i < 8; ++i) {
            KreAnz* a = (*anz[g])[static_cast<size_t>(i)];
            a->setAccessibleName(BitNam(k, i) + QLatin1Char(' ') + art);
            a->setProperty("yrnModell", QVariant::fromValue<QObject*>(&mod));
            a->setProperty("yrnKanal", g);
            a->setProperty("yrnBit", i);
            // The field is labelled by its bit label and tells the bit's
            // value, so that a screen reader on the field knows the bit.
            QLineEdit* feld = (*txt[g])[static_cast<size_t>(i)];
            feld->setAccessibleName(BitNam(k, i) + QStringLiteral(" Name"));
            feld->setAccessibleDescription(FelBes(k, i, mod.farbe(k, i)));
            QLabel* bit = fen.lblSP()[static_cast<size_t>(8 * g + i)];
            bit->setBuddy(feld);
            bit->setAccessibleName(FelBes(k, i, mod.farbe(k, i)));
        }
        const QString kan = QLatin1String(KanNam[g]);
        hex[g]->setAccessibleName(kan + QStringLiteral(" hexadezimal"));
        dez[g]->setAccessibleName(kan + QStringLiteral(" dezimal"));
        hex[g]->setAccessibleDescription(mod.hexTex(k));
        dez[g]->setAccessibleDescription(mod.dezTex(k).trimmed());
    }
    fen.cheEinAut()->setAccessibleName(QStringLiteral("Automatik Eingangskanäle"));
    fen.cheAusAut()->setAccessibleName(QStringLiteral("Automatik Ausgangskanäle"));
    fen.scrTimEin()->setAccessibleName(QStringLiteral("Zeitintervall Eingangskanäle in ms"));
    fen.scrTimAus()->setAccessibleName(QStringLiteral("Zeitintervall Ausgangskanäle in ms"));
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

    // Changes are announced; the widgets have taken them by the time these
    // run, since the window connected to the model first.
    QLabel* const* bitLbl = fen.lblSP().data();
    QObject::connect(&mod, &KanMod::farbeGeaendert, &fen, [anz, txt, bitLbl](Kanal k, int16_t bit, int16_t farbe) {
        // The name field, where Ctrl+Space switches the bit, and its label
        // say the new value; the change of the field's state makes a screen reader
        // speak the focused field again, with its label.
        const QString bes = FelBes(k, bit, farbe);
        QLineEdit* feld = (*txt[static_cast<int>(k)])[static_cast<size_t>(bit & 7)];
        bitLbl[8 * static_cast<int>(k) + (bit & 7)]->setAccessibleName(bes);
        feld->setAccessibleDescription(bes);
        if (QAccessible::isActive()) {
            QAccessible::State an;
            an.checked = true;
            QAccessibleStateChangeEvent feldZus(feld, an);
            QAccessible::updateAccessibility(&feldZus);
        }
        KreAnz* a = (*anz[static_cast<int>(k)])[static_cast<size_t>(bit & 7)];
        if (!QAccessible::isActive())
            return;
        QAccessibleValueChangeEvent wert(a, farbe == FarWei ? 0 : 1);
        QAccessible::updateAccessibility(&wert);
        QAccessibleEvent text(a, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&text);
    });
    QObject::connect(&mod, &KanMod::anzeigeGeaendert, &fen, [hex, dez, &mod](Kanal k) {
        const auto g = static_cast<size_t>(k);
        hex[g]->setAccessibleDescription(mod.hexTex(k));
        dez[g]->setAccessibleDescription(mod.dezTex(k).trimmed());
    });
}
