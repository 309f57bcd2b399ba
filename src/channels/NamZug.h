// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The accessible interface of the channel window's name fields: an editable
// text field, labelled by its bit label, whose "checked" state is its bit.
// When Ctrl+Space in the field switches the bit, the change of that state
// on the focused object is what a screen reader on Qt 6.4 hears (its name
// and description change events carry no text there): Orca then speaks the
// field again with its label, which names the bit and its value.
class QLineEdit;
class KanMod;

// Makes the field one of the name fields of bit `bit` of channel `kanal`
// (0 = E0 .. 3 = A1) in this model. Call before the field is shown.
void NamZugSet(QLineEdit* feld, KanMod* mod, int kanal, int bit);
