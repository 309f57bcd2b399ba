// SPDX-License-Identifier: GPL-3.0-or-later
#include "channels/NamZug.h"

#include "modell/KanMod.h"
#include "shared/Farben.h"
#include "shared/TexZug.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>

namespace {

const char* const EigMod = "yrnNamMod";
const char* const EigKan = "yrnNamKan";
const char* const EigBit = "yrnNamBit";

// A name field is checked while its bit is on (a mark counts, as in the
// byte value).
class NamFelZug : public TexFelZug {
public:
    explicit NamFelZug(QLineEdit* w) : TexFelZug(w) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = TexFelZug::state();
        s.checked = bitAn();
        return s;
    }

    bool bitAn() const
    {
        const auto* mod = qobject_cast<KanMod*>(feld()->property(EigMod).value<QObject*>());
        if (!mod)
            return false;
        const auto k = static_cast<Kanal>(feld()->property(EigKan).toInt());
        return mod->farbe(k, static_cast<int16_t>(feld()->property(EigBit).toInt())) != FarWei;
    }
};

QAccessibleInterface* Fabrik(const QString& klasse, QObject* o)
{
    if (klasse != QLatin1String("QLineEdit") || !o->property(EigMod).isValid())
        return nullptr;
    return new NamFelZug(static_cast<QLineEdit*>(o));
}

}  // namespace

void NamZugSet(QLineEdit* feld, KanMod* mod, int kanal, int bit)
{
    static const bool fabrik = (QAccessible::installFactory(Fabrik), true);
    Q_UNUSED(fabrik);
    TexZugEig(feld);
    feld->setProperty(EigMod, QVariant::fromValue<QObject*>(mod));
    feld->setProperty(EigKan, kanal);
    feld->setProperty(EigBit, bit);
}
