// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fonts by name, size in points and weight. "Quartz" is the seven-segment
// display font of the layout; where it is not installed the DSEG faces of
// the distribution stand in: the seven-segment "Mini" cut for digits (its
// segments stay apart at small sizes), the fourteen-segment cut for letters
// (seven segments draw no capital R or N).
#include <QFont>
#include <QString>
#include <QStringList>

inline QFont Schrift(const QString& name, double pt, bool fett = false)
{
    QFont f(name);
    f.setPointSizeF(pt);
    f.setBold(fett);
    return f;
}
inline QFont Arial(double pt, bool fett = false) { return Schrift(QStringLiteral("Arial"), pt, fett); }
inline QFont CourierNew(double pt, bool fett = false) { return Schrift(QStringLiteral("Courier New"), pt, fett); }

inline const QString QuaZif = QStringLiteral("DSEG7 Classic Mini");
inline const QString QuaBuc = QStringLiteral("DSEG14 Classic Mini");

// The display font for digits.
inline QFont Quartz(double pt, bool fett = false)
{
    QFont f = Schrift(QStringLiteral("Quartz"), pt, fett);
    f.setFamilies(QStringList{QStringLiteral("Quartz"), QuaZif});
    return f;
}
// The display font for captions in letters.
inline QFont QuartzBuc(double pt, bool fett = false)
{
    QFont f = Schrift(QStringLiteral("Quartz"), pt, fett);
    f.setFamilies(QStringList{QStringLiteral("Quartz"), QuaBuc});
    return f;
}

// A display font sized for the room a value has (bre x hoe pixels, one of
// them kept free on every side): the pixel size at which the ink of muster
// fills the height, narrowed (to no less than 70 %
// stretch) and then made smaller until that ink fits the width.
// The ink, not the advance, counts: the faces leave equal side bearings, so
// a centred or right-aligned text keeps its place.
QFont AnzSch(QFont schrift, const QString& muster, int bre, int hoe);
