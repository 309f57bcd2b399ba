// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A message presenter for tests: records every message and answers from a
// script (OK for notes, the next scripted answer for questions), and which
// widget had the focus in the window the box belongs to.
#include "shared/MelBox.h"

#include <QList>
#include <QWidget>
#include <QString>

struct TesMel {
    QString tex;
    int16_t sti;
    QString tit;
};

class TesMelPra final : public MelPra {
public:
    int16_t zeigen(QWidget* eltern, const QString& tex, int16_t sti, const QString& tit) override
    {
        gezeigt.append({tex, sti, tit});
        fokus.append(eltern ? eltern->focusWidget() : nullptr);
        if ((sti & ~MelStiZweit) != MelStiJaNein)
            return MelAntOk;
        return antworten.isEmpty() ? MelAntNein : antworten.takeFirst();
    }

    QList<TesMel> gezeigt;
    QList<QWidget*> fokus;
    QList<int16_t> antworten;  // scripted answers to questions: MelAntJa / MelAntNein
};
