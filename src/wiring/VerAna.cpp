// SPDX-License-Identifier: GPL-3.0-or-later
#include "wiring/VerAna.h"

#include <QStringList>
#include <bit>

std::vector<uint16_t> VerMus()
{
    std::vector<uint16_t> mus;
    for (int i = 0; i < VerLeiAnz; ++i)
        mus.push_back(static_cast<uint16_t>(1u << i));
    for (int i = 0; i < VerLeiAnz; ++i)
        mus.push_back(static_cast<uint16_t>(~(1u << i)));
    return mus;
}

namespace {

// The line a step singles out: its only one or its only zero; -1 otherwise.
int Einzel(uint16_t aus)
{
    if (std::popcount(aus) == 1)
        return std::countr_zero(aus);
    const auto inv = static_cast<uint16_t>(~aus);
    if (std::popcount(inv) == 1)
        return std::countr_zero(inv);
    return -1;
}

// Whether line j reads, in every step, the wired AND or the wired OR of
// its own output and those of the lines in mit: what a short gives.
bool Erklaert(const std::vector<VerSch>& schritte, int j, uint16_t mit)
{
    const auto grp = static_cast<uint16_t>(mit | (1u << j));
    bool und = true, oder = true;
    for (const VerSch& s : schritte) {
        const bool ist = (s.ein >> j) & 1;
        und = und && ist == ((s.aus & grp) == grp);
        oder = oder && ist == ((s.aus & grp) != 0);
    }
    return und || oder;
}

}  // namespace

VerBer VerAus(const std::vector<VerSch>& schritte)
{
    VerBer ber{};
    if (schritte.empty())
        return ber;
    bool alleEins = true;
    for (const VerSch& s : schritte)
        alleEins = alleEins && s.ein == 0xFFFF;

    for (int j = 0; j < VerLeiAnz; ++j) {
        bool richtig = true, immer0 = true, immer1 = true;
        uint16_t mit = 0;
        for (const VerSch& s : schritte) {
            const bool soll = (s.aus >> j) & 1;
            const bool ist = (s.ein >> j) & 1;
            immer0 = immer0 && !ist;
            immer1 = immer1 && ist;
            if (ist == soll)
                continue;
            richtig = false;
            const int e = Einzel(s.aus);
            if (e >= 0 && e != j)
                mit = static_cast<uint16_t>(mit | (1u << e));
        }
        VerLei& l = ber[static_cast<size_t>(j)];
        if (richtig)
            l.zus = VerZus::InOrd;
        else if (immer0)
            l.zus = VerZus::BleNul;
        else if (immer1)
            l.zus = alleEins ? VerZus::Offen : VerZus::BleEin;
        else if (mit && Erklaert(schritte, j, mit))
            l = {VerZus::Verbunden, mit};
        else
            l.zus = VerZus::Fehler;
    }
    return ber;
}

QString VerLeiNam(int lei)
{
    return QStringLiteral("A%1.%2").arg(lei / 8).arg(lei % 8);
}

QString VerTex(const VerLei& lei)
{
    switch (lei.zus) {
    case VerZus::InOrd: return QStringLiteral("in Ordnung");
    case VerZus::BleNul: return QStringLiteral("bleibt auf 0");
    case VerZus::BleEin: return QStringLiteral("bleibt auf 1 oder offen");
    case VerZus::Offen: return QStringLiteral("offen");
    case VerZus::Fehler: return QStringLiteral("fehlerhaft");
    case VerZus::Verbunden: break;
    }
    QStringList namen;
    for (int i = 0; i < VerLeiAnz; ++i)
        if ((lei.mit >> i) & 1)
            namen << VerLeiNam(i);
    if (namen.size() == 1)
        return QStringLiteral("verbunden mit Leitung ") + namen.first();
    const QString letzte = namen.takeLast();
    return QStringLiteral("verbunden mit Leitungen ") + namen.join(QStringLiteral(", ")) + QStringLiteral(" und ") +
           letzte;
}

QString VerSum(const VerBer& ber)
{
    int fehler = 0;
    bool folgt = false;  // some input follows its output, alone or with others
    for (const VerLei& l : ber) {
        fehler += l.zus != VerZus::InOrd;
        folgt = folgt || l.zus == VerZus::InOrd || l.zus == VerZus::Verbunden;
    }
    // Whatever level the inputs hold without the plug: nothing follows.
    if (!folgt)
        return QStringLiteral("Kein Eingang folgt seinem Ausgang: Ist der Prüfstecker aufgesteckt?");
    if (fehler == 0)
        return QStringLiteral("Alle 16 Leitungen in Ordnung.");
    return QStringLiteral("%1 von 16 Leitungen fehlerhaft.").arg(fehler);
}
