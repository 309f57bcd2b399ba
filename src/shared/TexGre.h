// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text boundaries for the screen reader: the character, word, sentence,
// line or whole text at, before or after an offset. Every text the
// program exposes answers these questions through here. Qt 6.4's default
// (QTextBoundaryFinder walked to the end) never returns for an offset at
// the end of a text; this one cuts the text into segments once and looks
// the offset up, so it ends for every offset, in or out of range.
#include <QAccessible>
#include <QString>

enum class TexLag { Bei, Vor, Nach };

struct TexGreErg {
    QString text;
    int anfang = -1;
    int ende = -1;
    bool operator==(const TexGreErg&) const = default;
};

// The segment of `t` of the kind `art` at, before or after `pos`. -1 stands
// for the end of the text. An offset outside 0..length gives an empty text
// at -1..-1; before the first and after the last segment an empty text at
// the start or the end.
TexGreErg TexGre(const QString& t, int pos, QAccessible::TextBoundaryType art, TexLag lag);
