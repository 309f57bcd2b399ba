#include "channels/KanWid.h"

#include "shared/Farben.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

KreAnz::KreAnz(QWidget* parent) : QWidget(parent), farbe_(FarWei)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void KreAnz::setFarbe(int16_t farbe)
{
    if (farbe == farbe_)
        return;
    farbe_ = farbe;
    update();
}

void KreAnz::setGrund(const QColor& grund)
{
    grund_ = grund;
    setAttribute(Qt::WA_OpaquePaintEvent, grund.isValid() && grund.alpha() == 255);
    update();
}

void KreAnz::paintEvent(QPaintEvent*)
{
    // The circle fills the narrower side of the box and sits in its middle.
    const int d = std::min(width(), height());
    const QRect kreis((width() - d) / 2, (height() - d) / 2, d - 1, d - 1);
    QPainter p(this);
    if (grund_.isValid())
        p.fillRect(rect(), grund_);
    p.setPen(Qt::black);
    p.setBrush(PalFar(farbe_));
    p.drawEllipse(kreis);
}

KliFla::KliFla(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void KliFla::mousePressEvent(QMouseEvent* ev)
{
    gedrueckt_ = ev->button() == Qt::LeftButton;
}

void KliFla::mouseReleaseEvent(QMouseEvent* ev)
{
    // A click is a press and a release of the left button inside the area.
    const bool klick = gedrueckt_ && ev->button() == Qt::LeftButton && rect().contains(ev->position().toPoint());
    gedrueckt_ = false;
    if (klick)
        emit geklickt();
}

RecFor::RecFor(const QColor& fuellung, int rand, QWidget* parent)
    : QWidget(parent), fuellung_(fuellung), rand_(rand)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RecFor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.fillRect(rect().adjusted(rand_, rand_, -rand_, -rand_), fuellung_);
}

Lin::Lin(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Lin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

TakWec::TakWec(QTimer* tim) : QObject(tim), tim_(tim)
{
#ifdef __linux__
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        not_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        not_->setEnabled(false);
        connect(not_, &QSocketNotifier::activated, this, &TakWec::wecken);
    }
#endif
}

TakWec::~TakWec()
{
#ifdef __linux__
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

void TakWec::starten()
{
#ifdef __linux__
    if (fd_ < 0 || !tim_->isActive())
        return;
    // Qt took its first due time a moment ago, at start(): now + interval.
    // Waking a little later than that makes sure it is due when we wake.
    intervall_ = tim_->interval();
    const long long per = 1000000LL * std::max(1, intervall_);
    const long long erst = per + 20000;
    itimerspec zeit{};
    zeit.it_interval.tv_sec = static_cast<time_t>(per / 1000000000LL);
    zeit.it_interval.tv_nsec = static_cast<long>(per % 1000000000LL);
    zeit.it_value.tv_sec = static_cast<time_t>(erst / 1000000000LL);
    zeit.it_value.tv_nsec = static_cast<long>(erst % 1000000000LL);
    if (timerfd_settime(fd_, 0, &zeit, nullptr) == 0)
        not_->setEnabled(true);
#endif
}

void TakWec::anhalten()
{
#ifdef __linux__
    if (fd_ < 0)
        return;
    const itimerspec aus{};
    timerfd_settime(fd_, 0, &aus, nullptr);
    not_->setEnabled(false);
    // A wake-up that was already due is dropped with the reading.
    uint64_t n = 0;
    [[maybe_unused]] const ssize_t r = ::read(fd_, &n, sizeof n);
#endif
}

bool TakWec::aktiv() const
{
    return not_ && not_->isEnabled();
}

void TakWec::wecken()
{
#ifdef __linux__
    // Only the wake-up matters; the count of expirations is read away, the
    // event loop now finds the timer due and runs its tick.
    uint64_t n = 0;
    [[maybe_unused]] const ssize_t r = ::read(fd_, &n, sizeof n);
    if (!tim_->isActive())
        anhalten();
    else if (tim_->interval() != intervall_)
        starten();  // restarted with another interval behind our back
#endif
}
