// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two settings commands of the channel window, "&Programmeinstellungen"
// and "&Kanalbelegung", and the apply operations that put values read by the
// file manager into the channel model when the channel window becomes
// active again. Values and names are the model's; the window is the parent
// of the file manager and the message boxes, and owns the length check.
#include <QString>
#include <cstdint>

class frmKanalSteu;
struct ProUmg;

class EinSteKom {
public:
    EinSteKom(ProUmg& umg, frmKanalSteu& kan);

    // "&Programmeinstellungen": default settings, or the current ones as
    // text to save and the file manager.
    void MenProEin_Click();
    // "&Kanalbelegung": the 32 names as text to save and the file manager;
    // a line that is too long or cannot be stored ends the command.
    void MenKanBel_Click();
    // Names of a read channel assignment into the 32 name fields.
    void KanBelAnw();
    // Read program settings into the check boxes and scroll bars.
    void ProEinAnw();
    // The channel window became active coming from another program window.
    void Aktivierung();

private:
    void DatManOef();
    // A line that a settings file cannot store, with the offending characters.
    void NichtDarstMel(const QString& zeile);

    ProUmg& umg_;
    frmKanalSteu& kan_;
};
