// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The accessible interface of the channel window's name fields: an editable
// text field, labelled by its bit label, that also carries its bit's value
// (0 or 1). When Ctrl+Space in the field switches the bit, the value change
// of the focused object is what a screen reader on Qt 6.4 hears (its
// name and description change events carry no text there): Orca then
// speaks the field again with its label, which names the bit and its value.
class QLineEdit;
class KanMod;

// Makes the field one of the name fields of bit `bit` of channel `kanal`
// (0 = E0 .. 3 = A1) in this model. Call before the field is shown.
void NamZugSet(QLineEdit* feld, KanMod* mod, int kanal, int bit);
