#pragma once
// A message presenter for tests: records every message and answers from a
// script (OK for notes, the next scripted answer for questions).
#include "shared/MelBox.h"

#include <QList>
#include <QString>

struct TesMel {
    QString tex;
    int16_t sti;
    QString tit;
};

class TesMelPra final : public MelPra {
public:
    int16_t zeigen(QWidget*, const QString& tex, int16_t sti, const QString& tit) override
    {
        gezeigt.append({tex, sti, tit});
        if (sti != MelStiJaNein)
            return MelAntOk;
        return antworten.isEmpty() ? MelAntNein : antworten.takeFirst();
    }

    QList<TesMel> gezeigt;
    QList<int16_t> antworten;  // scripted answers to questions: MelAntJa / MelAntNein
};
