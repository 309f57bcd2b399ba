// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A channel window with its settings commands over a port that does
// nothing, a scripted message presenter and a temporary program directory:
// the fixture of the tests that drive settings files through the real file
// manager.
#include "bus/ModBus.h"
#include "bus/PortIo.h"
#include "channels/frmKanalSteu.h"
#include "modell/KanMod.h"
#include "settings/DatZug.h"
#include "settings/EinSteKom.h"
#include "settings/frmDatMan.h"
#include "shared/ProUmg.h"
#include "support/TesMelPra.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

class NulPor final : public PortIo {
public:
    void vbOut(int16_t, int16_t) override {}
    int16_t vbInp(int16_t) override { return 0xFF; }
};

struct EinStePru {
    QTemporaryDir tmp;
    TesMelPra mel;
    ProUmg umg{mel};
    NulPor port;
    ModBus bus{port};
    KanMod mod{bus};
    frmKanalSteu kan{umg, mod};
    EinSteKom kom{umg, kan};

    EinStePru()
    {
        umg.proVer = tmp.path();
    }
    QLineEdit* fel(int b, int i) { return kan.NamFel(int16_t(b))[size_t(i)]; }
    frmDatMan* dlg() { return qobject_cast<frmDatMan*>(umg.reg.offen(QStringLiteral("frmDatMan"))); }
    // Presses a button of the open file manager and lets it unload. False
    // when no file manager is open; the caller checks.
    bool druecken(QPushButton* frmDatMan::*knopf)
    {
        frmDatMan* d = dlg();
        if (!d)
            return false;
        (d->*knopf)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
    // Types the name into the open file manager first.
    bool druecken(const QString& nam, QPushButton* frmDatMan::*knopf)
    {
        frmDatMan* d = dlg();
        if (!d)
            return false;
        d->txtDatNam->setText(nam);
        return druecken(knopf);
    }
    QByteArray lesen(const QString& nam) const
    {
        QFile f(PfaVer(tmp.path(), nam));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    }
    // False when the file could not be written; the caller checks.
    bool schreiben(const QString& nam, const QByteArray& byt) const
    {
        QFile f(PfaVer(tmp.path(), nam));
        return f.open(QIODevice::WriteOnly) && f.write(byt) == byt.size();
    }
    QList<int> werte() const
    {
        return {kan.cheEinAutWer(), kan.cheAusAutWer(), kan.scrTimEin()->value(), kan.scrTimAus()->value()};
    }
};
