// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/NamZug.h"

#include "modell/KanMod.h"
#include "shared/Farben.h"
#include "shared/TexZug.h"
#include "shared/ZugPuf.h"

#include <algorithm>

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

const char* const EigMod = "yrnNamMod";
const char* const EigKan = "yrnNamKan";
const char* const EigBit = "yrnNamBit";
const char* const EigLbl = "yrnNamLbl";

const char* const KanNam[4] = {"E0", "E1", "A0", "A1"};

KanMod* Modell(const QObject* feld) { return qobject_cast<KanMod*>(feld->property(EigMod).value<QObject*>()); }

int16_t Farbe(const QObject* feld)
{
    const KanMod* mod = Modell(feld);
    if (!mod)
        return FarWei;
    const auto k = static_cast<Kanal>(feld->property(EigKan).toInt());
    return mod->farbe(k, static_cast<int16_t>(feld->property(EigBit).toInt()));
}

QString Bes(const QObject* feld)
{
    return NamBes(feld->property(EigKan).toInt(), feld->property(EigBit).toInt(), Farbe(feld));
}

QLabel* Lbl(const QObject* feld) { return qobject_cast<QLabel*>(feld->property(EigLbl).value<QObject*>()); }

// A name field is checked while its bit is on (a mark counts, as in the
// byte value); its description is the bit's value.
class NamFelZug : public TexFelZug {
public:
    explicit NamFelZug(QLineEdit* w) : TexFelZug(w) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return Bes(feld());
        return TexFelZug::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = TexFelZug::state();
        s.checked = Farbe(feld()) != FarWei;
        return s;
    }
};

// The bit label: named by its bit's value, the label of its field.
class BitLblZug : public QAccessibleWidget {
public:
    BitLblZug(QLabel* w, QLineEdit* feld) : QAccessibleWidget(w, QAccessible::StaticText), feld_(feld) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && feld_)
            return Bes(feld_);
        return QAccessibleWidget::text(t);
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation m) const override
    {
        QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> l;
        if (feld_ && (m & QAccessible::Labelled))
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(feld_.data()))
                l.append({a, QAccessible::Labelled});
        return l;
    }

private:
    QPointer<QLineEdit> feld_;
};

// Where the focus comes to a field, a screen reader reads its label and
// description: both as they are now, before Qt says where the focus is.
class FokZug : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusIn) {
            if (QLabel* l = Lbl(o))
                ZugNam(l);
            ZugBes(o);
            ZugPufLee();
        }
        return false;
    }
};

QAccessibleInterface* Fabrik(const QString& klasse, QObject* o)
{
    if (klasse == QLatin1String("QLineEdit") && o->property(EigMod).isValid())
        return new NamFelZug(static_cast<QLineEdit*>(o));
    if (klasse == QLatin1String("QLabel"))
        if (auto* feld = qobject_cast<QLineEdit*>(o->property(EigLbl).value<QObject*>()))
            return new BitLblZug(static_cast<QLabel*>(o), feld);
    return nullptr;
}

void FabEin()
{
    static const bool fabrik = (QAccessible::installFactory(Fabrik), true);
    Q_UNUSED(fabrik);
}

}  // namespace

QString NamBit(int kanal, int bit)
{
    return QStringLiteral("%1.%2").arg(QLatin1String(KanNam[std::clamp(kanal, 0, 3)])).arg(bit);
}

QString NamBes(int kanal, int bit, int16_t farbe)
{
    QString wert = farbe == FarRot ? QStringLiteral("markiert") : farbe == FarWei ? QStringLiteral("0") : QStringLiteral("1");
    return NamBit(kanal, bit) + QStringLiteral(" ist ") + wert;
}

void NamZugSet(QLineEdit* feld, KanMod* mod, int kanal, int bit)
{
    FabEin();
    TexZugEig(feld);
    feld->setProperty(EigMod, QVariant::fromValue<QObject*>(mod));
    feld->setProperty(EigKan, kanal);
    feld->setProperty(EigBit, bit);
    static FokZug* fok = new FokZug(QCoreApplication::instance());
    feld->installEventFilter(fok);
    TexZugNeu(feld);
}

void NamLblSet(QLabel* lbl, QLineEdit* feld)
{
    FabEin();
    lbl->setBuddy(feld);
    // The label is the object the property points back from.
    lbl->setProperty(EigLbl, QVariant::fromValue<QObject*>(feld));
    feld->setProperty(EigLbl, QVariant::fromValue<QObject*>(lbl));
    TexZugNeu(lbl);
}

void NamZugMel(QLineEdit* feld)
{
    QAccessible::State an;
    an.checked = true;
    ZugZus(feld, an);
    ZugBes(feld);
    if (feld->hasFocus())
        if (QLabel* l = Lbl(feld))
            ZugNam(l);
}
