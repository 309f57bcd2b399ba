// SPDX-License-Identifier: GPL-3.0-or-later
// Any file opened as a sequence program: it is read or refused with
// reasons; what is read writes back to a text that reads to the same
// program and writes to the same bytes again.
#include "programm/AblDat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const QByteArray byt(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    const AblLesErg e = AblProLes(byt);
    if (e.pro.has_value() == !e.fehler.isEmpty() || e.fehler.size() > AblFehMax + 1)
        std::abort();
    if (!e.pro)
        return 0;
    if (!AblProPru(*e.pro).isEmpty())
        std::abort();  // a program read is one that can run
    const QByteArray text = AblProTex(*e.pro);
    const AblLesErg wieder = AblProLes(text);
    if (!wieder.pro || AblProTex(*wieder.pro) != text)
        std::abort();
    for (const AblSch& s : e.pro->schritte) {
        AblUeb u;
        AblFol f;
        if (!AblUebLes(AblUebTex(s.ueb), u, nullptr) || !(u == s.ueb) || !AblFolLes(AblFolTex(s.fol), f, nullptr)
            || !(f == s.fol))
            std::abort();
    }
    return 0;
}
