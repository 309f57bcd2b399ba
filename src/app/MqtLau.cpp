// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MqtLau.h"

#include "mqtt/MqtWac.h"

#include "modell/KanMod.h"
#include "programm/AblLau.h"
#include "settings/DatFor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// The names of a channel-assignment file, as the window reads them.
std::optional<std::array<std::array<QString, 8>, 4>> KanLes(const QString& pfad, QString* fehler)
{
    QFile f(pfad);
    const QFileInfo info(pfad);
    if (!info.exists() || !info.isFile()) {
        *fehler = QStringLiteral("--kanaele: „%1“ gibt es nicht oder ist keine gewöhnliche Datei.").arg(pfad);
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *fehler = QStringLiteral("--kanaele: „%1“ darf dieser Benutzer nicht lesen.").arg(pfad);
        return std::nullopt;
    }
    // A channel-assignment file has 1802 bytes; far more is another file.
    constexpr qint64 Max = 64 * 1024;
    const QByteArray roh = f.read(Max + 1);
    if (roh.size() > Max) {
        *fehler = QStringLiteral("--kanaele: „%1“ ist größer als %2 KiB und keine Kanalbelegungsdatei.")
                      .arg(pfad)
                      .arg(Max / 1024);
        return std::nullopt;
    }
    const QString text = DatBytTex(roh);
    if (text.size() < 3 || !text.startsWith(QLatin1String("[Eingangskanal 0]"))) {
        *fehler = QStringLiteral("--kanaele: „%1“ ist keine Kanalbelegungsdatei (sie beginnt mit "
                                 "„[Eingangskanal 0]“; das Fenster speichert sie unter Einstellungen → "
                                 "Kanalbelegung).")
                      .arg(pfad);
        return std::nullopt;
    }
    std::array<std::array<QString, 8>, 4> n;
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 8; ++i)
            n[size_t(b)][size_t(i)] = KanNamLes(text, b, i);
    return n;
}

}  // namespace

std::optional<MqtLauf> MqtLauLes(const MqtEin& ein, QString* fehler, QString* hinweis)
{
    MqtLauf l;
    l.ein = ein;
    QString dateiHin;
    std::optional<MqtZug> z = ein.zugDat.isEmpty() ? MqtZugUmg(fehler) : MqtZugLes(ein.zugDat, fehler, &dateiHin);
    if (!z)
        return std::nullopt;
    l.zug = std::move(*z);
    QStringList hin;
    if (!dateiHin.isEmpty())
        hin << dateiHin;
    if (!l.zug.leer() && !ein.ziel.tls)
        hin << QStringLiteral("MQTT: Benutzer und Passwort gehen ohne Verschlüsselung (mqtt://) über das Netz; "
                              "außerhalb des eigenen Rechners mqtts:// verwenden.");
    if (ein.ziel.tls) {
        l.tls = MqtTls::bauen(ein, fehler);
        if (!l.tls)
            return std::nullopt;
    }
    if (!ein.kanDat.isEmpty()) {
        l.namen = KanLes(ein.kanDat, fehler);
        if (!l.namen)
            return std::nullopt;
    }
    if (hinweis)
        *hinweis = hin.join(u'\n');
    return l;
}

std::unique_ptr<MqtBru> MqtLauStarten(KanMod& mod, AblLau& lau, MqtLauf& lauf,
                                      const std::function<void(const QString&, bool)>& melden)
{
    if (lauf.namen)
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 8; ++i)
                mod.nameSet(Kanal(b), int16_t(i), (*lauf.namen)[size_t(b)][size_t(i)]);
    auto bru = std::make_unique<MqtBru>(mod, lauf.ein, QCoreApplication::applicationVersion());
    QObject::connect(bru.get(), &MqtBru::meldung, bru.get(), melden);
    MqtBru* b = bru.get();
    QObject::connect(&lau, &AblLau::schrittBegonnen, b, [b](int nr, qint64) { b->schrittSet(nr); });
    QObject::connect(&lau, &AblLau::zustandGeaendert, b, [b, &lau](AblZus) { b->schrittSet(lau.schritt()); });
    b->schrittSet(lau.schritt());
    if (lauf.waechterMs > 0 && !lauf.sicher.leer()) {
        auto* wae = new MqtWac(mod, *b, lauf.sicher, lauf.waechterMs);
        QObject::connect(wae, &MqtWac::meldung, b, melden);
    }
    QString fehler;
    if (!bru->starten(lauf.zug, &fehler, std::move(lauf.tls))) {
        melden(fehler, true);
        return nullptr;
    }
    melden(QStringLiteral("MQTT: Themen unter %1/, verbinde mit %2 …")
               .arg(QString::fromUtf8(bru->wurzel()), MqtZieTex(lauf.ein.ziel)),
           false);
    return bru;
}
