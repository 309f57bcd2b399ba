// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message boxes by the program's convention: a text, a style number and a
// title. Style 0 is an OK button without icon, style 4 the buttons Yes and
// No. The answer is 1 for OK, 6 for Yes and 7 for No.
#include <QString>
#include <cstdint>

class QWidget;
struct ProVar;

inline constexpr int16_t MelStiOk = 0;
inline constexpr int16_t MelStiJaNein = 4;
// Added to a style: the second button is the default (a question whose
// Yes would lose something answers No on a careless Return).
inline constexpr int16_t MelStiZweit = 256;
inline constexpr int16_t MelAntOk = 1;
inline constexpr int16_t MelAntJa = 6;
inline constexpr int16_t MelAntNein = 7;

// Shows a message box; tests replace it with a presenter that records the
// message and answers as scripted.
class MelPra {
public:
    virtual ~MelPra() = default;
    virtual int16_t zeigen(QWidget* eltern, const QString& tex, int16_t sti, const QString& tit) = 0;
};

// The real message box: modal, no icon, German standard buttons without icons.
class QtMelPra final : public MelPra {
public:
    int16_t zeigen(QWidget* eltern, const QString& tex, int16_t sti, const QString& tit) override;
};

// Shows MelTex with the style in MelSti and the title in MelTit.
int16_t MelZei(const ProVar& var, MelPra& mel, QWidget* eltern);
