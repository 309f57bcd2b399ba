#pragma once
// Fonts by name, size in points and weight. "Quartz" is the seven-segment
// display font; the program start maps it to an installed substitute.
#include <QFont>

inline QFont Schrift(const QString& name, double pt, bool fett = false)
{
    QFont f(name);
    f.setPointSizeF(pt);
    f.setBold(fett);
    return f;
}
inline QFont Arial(double pt, bool fett = false) { return Schrift(QStringLiteral("Arial"), pt, fett); }
inline QFont Quartz(double pt, bool fett = false) { return Schrift(QStringLiteral("Quartz"), pt, fett); }
inline QFont CourierNew(double pt, bool fett = false) { return Schrift(QStringLiteral("Courier New"), pt, fett); }
