// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the next modal message box from the event loop while the code
// under test waits in it. It looks for the box every 10 ms for up to frist
// ms and hands it to bedienen, which reads it and presses a button. A box
// that bedienen leaves open is rejected, so a broken case never hangs until
// the test runner's timeout; the test's own checks then show the failure.
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

inline void BoxBedienen(std::function<void(QMessageBox*)> bedienen, int frist = 5000)
{
    auto* tim = new QTimer;
    tim->setInterval(10);
    const QDeadlineTimer ende(frist);
    QObject::connect(tim, &QTimer::timeout, tim, [tim, bedienen = std::move(bedienen), ende] {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && !ende.hasExpired())
            return;
        tim->stop();
        tim->deleteLater();
        if (!box)
            return;
        bedienen(box);
        if (box && box->isVisible())
            box->reject();
    });
    tim->start();
}
