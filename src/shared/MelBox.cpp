// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/MelBox.h"

#include "shared/ProVar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// A message box whose outer frame lands in the middle of its parent
// window's frame (of the screen without a parent). Qt places a dialog
// before it has a frame and guesses one (10 x 40 px without any window
// manager), so boxes sat 20 to 40 px too high and 10 px too far left. The
// box is placed when its size is final, with the parent's frame as the
// guess of its own, and placed again once it has its real frame.
class MelFen final : public QMessageBox {
public:
    MelFen(const QString& tit, const QString& tex, QWidget* eltern)
        : QMessageBox(QMessageBox::NoIcon, tit, tex, QMessageBox::NoButton, eltern)
    {
    }

protected:
    void showEvent(QShowEvent* ev) override
    {
        QMessageBox::showEvent(ev);  // sizes the box to its text
        QMargins rahmen;
        if (QWidget* w = parentWidget() ? parentWidget()->window() : nullptr; w && w->isVisible())
            rahmen = RahVon(w);
        mitte(rahmen);
        if (QWindow* fen = windowHandle(); fen && !gesetzt_) {
            gesetzt_ = true;
            fen->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj == windowHandle() && ev->type() == QEvent::Expose && windowHandle()->isExposed()) {
            obj->removeEventFilter(this);
            // After the expose is handled, so the frame is in the geometry.
            QTimer::singleShot(0, this, [this] {
                if (frameGeometry() != geometry())
                    mitte(RahVon(this));
            });
        }
        return QMessageBox::eventFilter(obj, ev);
    }

private:
    static QMargins RahVon(const QWidget* w)
    {
        const QRect innen = w->geometry();
        const QRect aussen = w->frameGeometry();
        return {innen.left() - aussen.left(), innen.top() - aussen.top(), aussen.right() - innen.right(),
                aussen.bottom() - innen.bottom()};
    }

    // Moves the frame (the box grown by these margins) to the middle.
    void mitte(const QMargins& rahmen)
    {
        QRect um;
        if (QWidget* w = parentWidget() ? parentWidget()->window() : nullptr; w && w->isVisible())
            um = w->frameGeometry();
        else if (const QScreen* s = screen())
            um = s->geometry();
        else
            return;
        const QSize aussen = size().grownBy(rahmen);
        move(um.left() + (um.width() - aussen.width()) / 2, um.top() + (um.height() - aussen.height()) / 2);
    }

    bool gesetzt_ = false;
};

}  // namespace

int16_t QtMelPra::zeigen(QWidget* eltern, const QString& tex, int16_t sti, const QString& tit)
{
    MelFen box(tit, tex, eltern);
    if ((sti & ~MelStiZweit) == MelStiJaNein) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton((sti & MelStiZweit) ? QMessageBox::No : QMessageBox::Yes);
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
