// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MqtLau.h"

#include "modell/KanMod.h"
#include "programm/AblLau.h"

#include <QCoreApplication>

std::optional<MqtLauf> MqtLauLes(const MqtEin& ein, QString* fehler, QString* hinweis)
{
    MqtLauf l;
    l.ein = ein;
    std::optional<MqtZug> z = ein.zugDat.isEmpty() ? MqtZugUmg(fehler) : MqtZugLes(ein.zugDat, fehler, hinweis);
    if (!z)
        return std::nullopt;
    l.zug = std::move(*z);
    if (!l.zug.leer() && !ein.ziel.tls && hinweis && hinweis->isEmpty())
        *hinweis = QStringLiteral("MQTT: Benutzer und Passwort gehen ohne Verschlüsselung (mqtt://) über das Netz; "
                                  "außerhalb des eigenen Rechners mqtts:// verwenden.");
    return l;
}

std::unique_ptr<MqtBru> MqtLauStarten(KanMod& mod, AblLau& lau, MqtLauf& lauf,
                                      const std::function<void(const QString&, bool)>& melden)
{
    auto bru = std::make_unique<MqtBru>(mod, lauf.ein, QCoreApplication::applicationVersion());
    QObject::connect(bru.get(), &MqtBru::meldung, bru.get(), melden);
    MqtBru* b = bru.get();
    QObject::connect(&lau, &AblLau::schrittBegonnen, b, [b](int nr, qint64) { b->schrittSet(nr); });
    QObject::connect(&lau, &AblLau::zustandGeaendert, b, [b, &lau](AblZus) { b->schrittSet(lau.schritt()); });
    b->schrittSet(lau.schritt());
    QString fehler;
    if (!bru->starten(lauf.zug, &fehler)) {
        melden(fehler, true);
        return nullptr;
    }
    melden(QStringLiteral("MQTT: Themen unter %1/, verbinde mit %2 …")
               .arg(QString::fromUtf8(bru->wurzel()), MqtZieTex(lauf.ein.ziel)),
           false);
    return bru;
}
