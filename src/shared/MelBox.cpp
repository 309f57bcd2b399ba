// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/MelBox.h"

#include "shared/ProVar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>

int16_t QtMelPra::zeigen(QWidget* eltern, const QString& tex, int16_t sti, const QString& tit)
{
    QMessageBox box(QMessageBox::NoIcon, tit, tex, QMessageBox::NoButton, eltern);
    if (sti == MelStiJaNein) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // Text-only buttons, as German desktop dialogs have them, whatever icons
    // the style would add.
    for (QAbstractButton* knopf : box.buttons())
        knopf->setIcon(QIcon());
    // Where the user was: without a window manager nobody else hands the
    // focus back, and it would fall to the root window.
    QPointer<QWidget> fenster = eltern ? eltern->window() : QApplication::activeWindow();
    QPointer<QWidget> fokus = QApplication::focusWidget();
    const int antwort = box.exec();
    if (fenster && fenster->isVisible()) {
        fenster->activateWindow();
        if (fokus && fokus->window() == fenster)
            fokus->setFocus(Qt::OtherFocusReason);
    }
    if (antwort == QMessageBox::Yes)
        return MelAntJa;
    if (antwort == QMessageBox::No)
        return MelAntNein;
    return MelAntOk;
}

int16_t MelZei(const ProVar& var, MelPra& mel, QWidget* eltern)
{
    return mel.zeigen(eltern, var.MelTex, static_cast<int16_t>(var.MelSti.toInt()), var.MelTit);
}
