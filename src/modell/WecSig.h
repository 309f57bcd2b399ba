// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A wake-up from another thread: wecken() may be called on any thread and
// costs one write to a kernel counter (eventfd); the object's own thread
// runs the callback once for however many wake-ups came since. No Qt event
// is posted, so nothing is allocated per wake-up, and thread checkers see
// the order of writer and reader through the descriptor.
#include <QObject>

#include <functional>

class QSocketNotifier;

class WecSig : public QObject {
    Q_OBJECT
public:
    // Create on the thread that is to run f.
    explicit WecSig(std::function<void()> f, QObject* parent = nullptr);
    ~WecSig() override;

    void wecken();  // any thread

    // For a loop of its own instead of Qt's: the descriptor, and what to run
    // when it is readable.
    int fd() const { return fd_; }
    void geweckt();

private:

    std::function<void()> f_;
    int fd_ = -1;
    QSocketNotifier* not_ = nullptr;
};
