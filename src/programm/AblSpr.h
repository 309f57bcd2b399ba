// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The step chain's part of a version 2 step line, after its outputs:
//
//   3 A0=-------- A1=-------- N A0.0 P Runden+ wenn T >= 2 s UND E1.0 springe 4 wenn Runden >= 5 ende
//   5 A0=-------- A1=-------- N Pumpe wenn Voll parallel 6 8
//   7 A0=-------- A1=-------- wenn T >= 1 s springe 10 mit 9
//
// Actions: N, S, R, P, D <time>, L <time> and an output (A0.3 or its
// channel name) or a variable; "P Name+" counts up, "P Name=0" clears.
// Ways out, tried in order: "wenn <condition>" or "nach <time>" (for
// "wenn T >= <time>"), then "weiter", "springe N [mit K …]" (a join),
// "parallel N M …" (simultaneous branches) or "ende". Pure functions.
#include "programm/AblPro.h"

// Names of the channels (kanal*8 + bit, E0 = 0 … A1 = 3) for symbols.
QString AblAktTex(const AblPro& p, const std::vector<AblAkt>& a);
QString AblTraTex(const std::vector<AblTra>& t);
bool AblAktLes(const QString& text, const AblPro& p, const AblNamBit& namen, std::vector<AblAkt>& a, QString* fehler);
bool AblTraLes(const QString& text, const AblPro& p, const AblNamBit& namen, std::vector<AblTra>& t, QString* fehler);
// The whole part after the outputs, as the file has it.
bool AblSprLes(const QStringList& w, int i, const AblPro& p, const AblNamBit& namen, AblSch& s, QString* fehler);
// A declaration line "merker Name", "zaehler Name", "zeitgeber Name".
bool AblVarLes(const QString& art, const QStringList& w, int i, const AblPro& p, AblVar& v, QString* fehler);
QString AblVarTex(const AblVar& v);
// A version 1 program as a step chain that does the same (a condition
// with a timeout becomes two ways out). Loops have no counterpart: false
// with the reason.
bool AblProZuKet(AblPro& p, QString* fehler);
