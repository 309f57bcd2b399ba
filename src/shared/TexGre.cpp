// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/TexGre.h"

#include <vector>

namespace {

bool Wortzeichen(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

bool Satzende(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?');
}

// The cuts between the segments, from 0 to the length, strictly rising.
std::vector<int> Schnitte(const QString& t, QAccessible::TextBoundaryType art)
{
    const int n = static_cast<int>(t.size());
    std::vector<int> s{0};
    auto dazu = [&s](int i) {
        if (i > s.back())
            s.push_back(i);
    };
    switch (art) {
    case QAccessible::CharBoundary:
        // A surrogate pair is one character.
        for (int i = 0; i < n; ++i) {
            if (t.at(i).isHighSurrogate() && i + 1 < n && t.at(i + 1).isLowSurrogate())
                ++i;
            dazu(i + 1);
        }
        break;
    case QAccessible::WordBoundary:
        // A word with the blanks after it; blanks before the first word
        // are a segment of their own.
        for (int i = 1; i < n; ++i)
            if (Wortzeichen(t.at(i)) && !Wortzeichen(t.at(i - 1)))
                dazu(i);
        break;
    case QAccessible::SentenceBoundary:
        for (int i = 1; i < n; ++i)
            if (!t.at(i).isSpace() && !Satzende(t.at(i)) && (Satzende(t.at(i - 1)) || t.at(i - 1).isSpace())) {
                int j = i - 1;
                while (j > 0 && t.at(j).isSpace())
                    --j;
                if (Satzende(t.at(j)))
                    dazu(i);
            }
        break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        for (int i = 0; i < n; ++i)
            if (t.at(i) == QLatin1Char('\n'))
                dazu(i + 1);
        break;
    case QAccessible::NoBoundary:
        break;
    }
    dazu(n);
    return s;
}

TexGreErg Stueck(const QString& t, const std::vector<int>& s, size_t i)
{
    return {t.mid(s[i], s[i + 1] - s[i]), s[i], s[i + 1]};
}

}  // namespace

TexGreErg TexGre(const QString& t, int pos, QAccessible::TextBoundaryType art, TexLag lag)
{
    const int n = static_cast<int>(t.size());
    if (pos == -1)
        pos = n;
    if (pos < 0 || pos > n)
        return {};
    const std::vector<int> s = Schnitte(t, art);
    const size_t stuecke = s.size() - 1;
    if (stuecke == 0)
        return {QString(), 0, 0};
    // The segment that holds pos; at the end of the text the last one,
    // except for characters, where the end holds none.
    size_t i = 0;
    while (i + 1 < stuecke && s[i + 1] <= pos)
        ++i;
    const bool amEnde = pos == n && art == QAccessible::CharBoundary;
    switch (lag) {
    case TexLag::Bei:
        if (amEnde)
            return {QString(), n, n};
        return Stueck(t, s, i);
    case TexLag::Vor:
        if (amEnde)
            return Stueck(t, s, stuecke - 1);
        if (i == 0)
            return {QString(), 0, 0};
        return Stueck(t, s, i - 1);
    case TexLag::Nach:
        if (amEnde || i + 1 >= stuecke)
            return {QString(), n, n};
        return Stueck(t, s, i + 1);
    }
    return {};
}
