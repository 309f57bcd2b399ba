// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one Windows-1252 decoder of the program: settings files and help
// files are Windows-1252 bytes. Every byte is a character; the five bytes
// Windows leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1
// code points of the same value, as Windows maps them, so nothing is lost.
#include <QByteArray>
#include <QString>

QString KodWinLes(const QByteArray& byt);
