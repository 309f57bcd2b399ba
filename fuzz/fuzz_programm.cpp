// SPDX-License-Identifier: GPL-3.0-or-later
// Any file opened as a sequence program: it is read or refused with
// reasons; what is read writes back to a text that reads to the same
// program and writes to the same bytes again.
#include "programm/AblDat.h"
#include "programm/AblKet.h"
#include "programm/AblSpr.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const QByteArray byt(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    // Two channel names as symbols, an input and an output.
    const AblNamBit namen = [](const QString& n) -> std::optional<int> {
        if (n == QLatin1String("Taster"))
            return 3;
        if (n == QLatin1String("Lampe"))
            return 16 + 9;
        return std::nullopt;
    };
    const AblLesErg e = AblProLes(byt, namen);
    if (e.pro.has_value() == !e.fehler.isEmpty() || e.fehler.size() > AblFehMax + 1)
        std::abort();
    if (!e.pro)
        return 0;
    if (!AblProPru(*e.pro).isEmpty())
        std::abort();  // a program read is one that can run
    const QByteArray text = AblProTex(*e.pro);
    const AblLesErg wieder = AblProLes(text, namen);
    if (!wieder.pro || AblProTex(*wieder.pro) != text)
        std::abort();
    if (e.pro->version == 2) {
        // The cells of the editor read what they show; a few scans of the
        // chain with inputs from the file's bytes stay inside the program.
        for (const AblSch& s : e.pro->schritte) {
            std::vector<AblTra> t;
            std::vector<AblAkt> a;
            if (!AblTraLes(AblTraTex(s.tra), *e.pro, {}, t, nullptr) || !(t == s.tra)
                || !AblAktLes(AblAktTex(*e.pro, s.akt), *e.pro, {}, a, nullptr) || !(a == s.akt))
                std::abort();
        }
        AblKet k(*e.pro);
        qint64 us = 1000000;
        k.starten(us, 0, 0);
        for (size_t i = 0; i < 16 && !k.fertig() && !k.notaus(); ++i) {
            us = std::min(k.naechsteUs(us), us + 1000 * qint64(1 + daten[i % groesse]));
            k.auswerten(us, daten[i % groesse], daten[(i * 7) % groesse]);
            k.ankern(us);
            (void)k.werte(us);
        }
        return 0;
    }
    for (const AblSch& s : e.pro->schritte) {
        AblUeb u;
        AblFol f;
        if (!AblUebLes(AblUebTex(s.ueb), u, nullptr) || !(u == s.ueb) || !AblFolLes(AblFolTex(s.fol), f, nullptr)
            || !(f == s.fol))
            std::abort();
    }
    return 0;
}
