// SPDX-License-Identifier: GPL-3.0-or-later
#include "modell/SicZus.h"

#include "bus/ModBus.h"
#include "modell/KanMod.h"

#include <QStringList>

namespace {

// One channel's part, "HH" or eight characters of 0, 1, -.
bool KanLes(const QString& w, uint8_t& maske, uint8_t& werte, QString& fehler, const QString& kanal)
{
    if (w.size() == 2) {
        bool ok = false;
        const uint v = w.toUInt(&ok, 16);
        if (ok && w.at(0).isLetterOrNumber() && w.at(1).isLetterOrNumber()) {
            maske = 0xFF;
            werte = uint8_t(v);
            return true;
        }
    } else if (w.size() == 8) {
        maske = werte = 0;
        bool gut = true;
        for (int i = 0; i < 8 && gut; ++i) {
            const QChar c = w.at(i);
            const int bit = 7 - i;
            if (c == u'1' || c == u'0') {
                maske |= uint8_t(1u << bit);
                if (c == u'1')
                    werte |= uint8_t(1u << bit);
            } else if (c != u'-') {
                gut = false;
            }
        }
        if (gut) {
            const uint8_t lo = maske & 0x0F, hi = maske & 0xF0;
            if ((lo != 0 && lo != 0x0F) || (hi != 0 && hi != 0xF0)) {
                fehler = QStringLiteral("--sicherer-zustand: „%1=%2“: „-“ (behalten) gilt nur für alle vier Bits "
                                        "eines Halbbytes (Bits 7–4 oder 3–0), weil das Modul vier Bits auf einmal "
                                        "übernimmt (Beispiel: %1=----0000).")
                             .arg(kanal, w);
                return false;
            }
            return true;
        }
    }
    fehler = QStringLiteral("--sicherer-zustand: „%1=%2“ ist weder ein Byte aus zwei Hexadezimalziffern (z. B. "
                            "%1=00) noch ein Bitmuster aus acht Zeichen 0, 1 oder - (z. B. %1=----0000).")
                 .arg(kanal, w);
    return false;
}

QString KanTex(const SicZus& s, int k)
{
    const QString name = k == 0 ? QStringLiteral("A0") : QStringLiteral("A1");
    const auto m = uint8_t(s.maske >> (8 * k));
    const auto w = uint8_t(s.werte >> (8 * k));
    if (m == 0)
        return name + QStringLiteral(" bleibt");
    if (m == 0xFF)
        return name + u'=' + QStringLiteral("%1").arg(w, 2, 16, QLatin1Char('0')).toUpper();
    QString t = name + u'=';
    for (int bit = 7; bit >= 0; --bit)
        t += (m >> bit) & 1 ? ((w >> bit) & 1 ? u'1' : u'0') : u'-';
    return t;
}

}  // namespace

std::optional<SicZus> SicZusLes(const QString& text, QString* fehler)
{
    QString f;
    SicZus s;
    bool gesehen[2] = {false, false};
    const QStringList teile = text.split(u',');
    for (const QString& roh : teile) {
        const QString t = roh.trimmed();
        const QString kanal = t.section(u'=', 0, 0).trimmed().toUpper();
        const int k = kanal == QLatin1String("A0") ? 0 : kanal == QLatin1String("A1") ? 1 : -1;
        if (k < 0 || !t.contains(u'=')) {
            f = QStringLiteral("--sicherer-zustand: „%1“: erwartet A0=WERT oder A1=WERT, durch Komma getrennt "
                               "(Beispiel: --sicherer-zustand=A0=00,A1=00).")
                    .arg(t);
            break;
        }
        if (gesehen[k]) {
            f = QStringLiteral("--sicherer-zustand: %1 ist zweimal angegeben.").arg(kanal);
            break;
        }
        gesehen[k] = true;
        uint8_t m = 0, w = 0;
        if (!KanLes(t.section(u'=', 1).trimmed(), m, w, f, kanal))
            break;
        s.maske |= uint16_t(m << (8 * k));
        s.werte |= uint16_t(w << (8 * k));
    }
    if (!f.isEmpty()) {
        if (fehler)
            *fehler = f;
        return std::nullopt;
    }
    return s;
}

QString SicZusTex(const SicZus& s)
{
    return KanTex(s, 0) + QStringLiteral(", ") + KanTex(s, 1);
}

bool SicZusAnw(KanMod& mod, const SicZus& s)
{
    if (s.leer())
        return true;
    return mod.ausFernBeide(s.anwenden(0, mod.wert(Kanal::A0)), s.anwenden(1, mod.wert(Kanal::A1)));
}

bool SicZusSta(KanMod& mod, const SicZus& s)
{
    if (s.leer() || mod.belegt())
        return !mod.belegt();
    mod.mitBus([&s](ModBus& bus) {
        int16_t* alt[4] = {&bus.AltA0U, &bus.AltA0O, &bus.AltA1U, &bus.AltA1O};
        for (int n = 0; n < 4; ++n)
            if ((s.maske >> (4 * n)) & 0xF)
                *alt[n] = -1;  // no nibble: the next output cycle sends it
    });
    return SicZusAnw(mod, s);
}

void SicZusBus(ModBus& bus, const SicZus& s)
{
    int16_t* hal[4] = {&bus.HalA0U, &bus.HalA0O, &bus.HalA1U, &bus.HalA1O};
    int16_t* alt[4] = {&bus.AltA0U, &bus.AltA0O, &bus.AltA1U, &bus.AltA1O};
    for (int n = 0; n < 4; ++n) {
        const auto m = uint16_t((s.maske >> (4 * n)) & 0xF);
        const auto w = int16_t((s.werte >> (4 * n)) & 0xF);
        *hal[n] = w;
        // A nibble that differs from the one last sent goes out; one that is
        // kept is made to look sent already.
        *alt[n] = m ? int16_t(w ^ 0xF0) : w;
    }
    bus.AusKanSch();
}
