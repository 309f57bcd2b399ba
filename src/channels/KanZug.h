// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel window for keyboards and screen readers: German accessible
// names for its controls, the indicators' values ("0", "1", "markiert")
// and their action, announcements when they change, and the value of an
// interval scroll bar as a tooltip while it is moved or hovered.
#include <QString>
#include <cstdint>

class frmKanalSteu;
class KanMod;

void KanZugAuf(frmKanalSteu& fen, KanMod& mod);

// What an indicator of this colour says: "0", "1" or "markiert".
QString KanZugWer(int16_t farbe);
// The tooltip and spoken value of an interval: "250 ms".
QString KanZugMs(int ms);
