// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen reader's events, at most once per object and frame. Every
// change of a state, a name, a description or a value, whoever reports it
// (our widgets through the calls below, Qt's own through
// QAccessible::updateAccessibility), waits here; a frame later each object
// that changed sends one event of each kind, and only where the value is
// no longer the one sent last and the object is showing; away from the
// focus at most once a second per object, its last value. A bit that goes
// on and off within a frame says nothing; a hidden object says nothing (a
// screen reader that comes to it reads its value then). Every other event
// (focus, text, windows) goes out at once, after what is waiting, so the
// order holds.
#include <QAccessible>

// Puts the buffer between the program and the platform's screen-reader
// bridge. Once, before any window is shown.
void ZugPufEin();

// The change of these state bits of the object behind a.
void ZugZus(QAccessibleInterface* a, QAccessible::State welche);
// Its description, its name.
void ZugBes(QAccessibleInterface* a);
void ZugNam(QAccessibleInterface* a);
// The same for a widget.
void ZugZus(QObject* o, QAccessible::State welche);
void ZugBes(QObject* o);
void ZugNam(QObject* o);

// Sends now what is waiting near the focus and what is due elsewhere
// (before an event that must follow the changes).
void ZugPufLee();
// Hands an event to the buffer as QAccessible::updateAccessibility does
// where a screen-reader bridge is active (tests run without one).
void ZugPufNeh(QAccessibleEvent* ev);
