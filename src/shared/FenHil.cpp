// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/FenHil.h"

#include "shared/Twips.h"
#include "shared/ZugSti.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <cstdlib>

void FenFar(QWidget* w, QPalette::ColorRole rolle, const QColor& farbe)
{
    QPalette p = w->palette();
    for (auto gruppe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(gruppe, rolle, farbe);
    w->setPalette(p);
}

void FenHin(QWidget* w, const QColor& farbe)
{
    w->setAutoFillBackground(true);
    FenFar(w, QPalette::Window, farbe);
}

QFrame* FenLin(QWidget* eltern, const QString& name, double x1, double y1, double x2, double y2, int breite,
               const QColor& farbe)
{
    auto* l = new QFrame(eltern);
    l->setObjectName(name);
    const int h = breite / 2;
    const int px1 = Pix(x1), py1 = Pix(y1), px2 = Pix(x2), py2 = Pix(y2);
    l->setGeometry(std::min(px1, px2) - h, std::min(py1, py2) - h, std::abs(px2 - px1) + breite,
                   std::abs(py2 - py1) + breite);
    l->setAutoFillBackground(true);
    FenFar(l, QPalette::Window, farbe);
    ZugZieSet(l);  // a drawn line says nothing to a screen reader
    return l;
}

QLabel* FenBes(QWidget* eltern, const QString& name, const QString& text, double l, double t, double b, double h,
               const QFont& schrift, Qt::Alignment ausrichtung)
{
    auto* lbl = new QLabel(text, eltern);
    lbl->setObjectName(name);
    lbl->setFont(schrift);
    if (!(ausrichtung & Qt::AlignVertical_Mask))
        ausrichtung |= Qt::AlignTop;
    lbl->setAlignment(ausrichtung);
    lbl->setTextFormat(Qt::PlainText);
    if (b > 0) {
        lbl->setGeometry(TwiRechteck(l, t, b, h));
    } else {
        lbl->move(Pix(l), Pix(t));
        lbl->adjustSize();
    }
    return lbl;
}

QPushButton* FenKno(QWidget* eltern, const QString& name, const QString& text, double l, double t, double b,
                    double h, const QFont& schrift)
{
    auto* k = new QPushButton(text, eltern);
    k->setObjectName(name);
    k->setGeometry(TwiRechteck(l, t, b, h));
    k->setFont(schrift);
    k->setAutoDefault(false);
    return k;
}

QPushButton* FenKnoLay(QWidget* eltern, QBoxLayout* reihe, const QString& text, const QString& name)
{
    auto* k = new QPushButton(text, eltern);
    k->setObjectName(name);
    k->setAutoDefault(false);
    reihe->addWidget(k);
    return k;
}

QShortcut* FenEsc(QWidget* fenster, const std::function<void()>& schliessen)
{
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), fenster);
    esc->setObjectName(QStringLiteral("tasSchließen"));
    QObject::connect(esc, &QShortcut::activated, fenster, schliessen);
    return esc;
}
