// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader gets of the Zeitverlauf's drawing: a list with one
// row per bit strip, named by its label and name, its value now (or at
// cursor A, when one is set) in the row's text.
class QAccessibleInterface;
class QObject;
class QString;

// The accessibility factory for ZeiBil; installed once by ZeiBil.
QAccessibleInterface* ZeiZugFab(const QString& klasse, QObject* obj);
