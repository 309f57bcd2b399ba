// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide variables: one record for the whole program, owned by the
// program object and handed to every window by reference. Windows hand their
// results to each other only through these fields.
#include <QString>
#include <cstdint>

struct ProVar {
    // Settings and files
    int16_t DatArt = 0;      // 1 = channel assignment, 2 = program settings
    QString AdrParSch;       // port address, four hexadecimal digits
    QString EinAutWer;       // "0"/"1": automatic mode of the inputs
    QString AusAutWer;       // "0"/"1": automatic mode of the outputs
    QString TimEinWer;       // input interval, decimal text
    QString TimAusWer;       // output interval, decimal text
    QString TexZei;          // line being built or tested
    QString ProEinTex;       // program-settings text to save
    QString KanBelE0, KanBelE1, KanBelA0, KanBelA1;
    QString KanBelGes;       // channel-assignment text to save
    QString KanBelTex;       // channel-assignment text as read
    int16_t EinGel = 0;      // 1 = read program settings wait to be applied
    QString DatPfa;          // directory prefix, then full path of the file

    // General counters; group and index of the name field that had Enter
    int16_t LauVarI = 0;
    int16_t LauVarJ = 0;

    // Message box convention: text, style (as text), title
    QString MelTex;
    QString MelSti;
    QString MelTit;
};
