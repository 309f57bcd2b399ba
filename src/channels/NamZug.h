// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The accessible interfaces of the channel window's name fields and their
// bit labels. A field is an editable text field, labelled by its bit
// label, whose "checked" state is its bit; the label's name and the
// field's description say the bit and its value, "A0.3 ist 1", read from
// the model whenever asked (nothing stored that could go stale).
// When Ctrl+Space in the field switches the bit, the change of that state
// on the focused object is what a screen reader on Qt 6.4 hears: Orca then
// speaks the field again with its label. Events go through the frame
// buffer (ZugPuf); the label's name, a value, is announced only for the
// focused field, and brought up to date when a field gets the focus.
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class KanMod;

// Makes the field one of the name fields of bit `bit` of channel `kanal`
// (0 = E0 .. 3 = A1) in this model. Call before the field is shown.
void NamZugSet(QLineEdit* feld, KanMod* mod, int kanal, int bit);
// Makes the label the field's bit label (its buddy, named by the value).
void NamLblSet(QLabel* lbl, QLineEdit* feld);
// The bit's change: the field's state and description, and its label's
// name where the field has the focus.
void NamZugMel(QLineEdit* feld);
// "A0.3", "A0.3 ist 1".
QString NamBit(int kanal, int bit);
QString NamBes(int kanal, int bit, int16_t farbe);
