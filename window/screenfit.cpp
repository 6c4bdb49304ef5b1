#include "window/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

WindowFit fitWindow(QSize design, QSize available, QMargins frame, int barExtent)
{
    const QSize room = available.shrunkBy(frame);
    WindowFit fit;
    fit.vertical = design.height() > room.height();
    fit.horizontal = design.width() > room.width();
    // A bar takes room from the other direction, which may then need its
    // own bar too.
    if (fit.vertical && !fit.horizontal)
        fit.horizontal = design.width() + barExtent > room.width();
    if (fit.horizontal && !fit.vertical)
        fit.vertical = design.height() + barExtent > room.height();
    if (fit.fits()) {
        fit.client = design;
        return fit;
    }
    const QSize withBars(design.width() + (fit.vertical ? barExtent : 0),
                         design.height() + (fit.horizontal ? barExtent : 0));
    // Never smaller than the bars themselves, however small the screen.
    fit.client = withBars.boundedTo(room).expandedTo(QSize(3 * barExtent, 3 * barExtent));
    return fit;
}

namespace {

// A step of the arrows and of one notch of the mouse wheel, as in Qt's own
// scroll areas.
constexpr int barStep = 20;
// Room kept around a control scrolled into view, where there is room: the
// margin Qt's scroll areas keep, which shows a control's neighbours too.
constexpr int viewMargin = 50;

int barExtent(const QWidget &form)
{
    return form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &form);
}

// The bar's value that shows [pos, pos + len) whole, or its start when it
// is longer than the page.
int valueShowing(const QScrollBar &bar, int pos, int len)
{
    const int page = bar.pageStep();
    const int margin = len < page ? std::min(viewMargin, (page - len) / 2) : 0;
    const int value = bar.value();
    if (len > page || pos - margin < value)
        return pos - margin;
    if (pos + len + margin > value + page)
        return pos + len + margin - page;
    return value;
}

}  // namespace

FormScroller::FormScroller(QWidget &form)
    : QObject(&form), form_(form), design_(form.size())
{
    for (QWidget *child : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            designed_.emplace_back(child, child->pos());
    }
    form.installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusChanged(now); });
}

FormScroller::~FormScroller() = default;

QPoint FormScroller::offset() const
{
    return {horizontal_ ? horizontal_->value() : 0, vertical_ ? vertical_->value() : 0};
}

void FormScroller::refit()
{
    refitPending_ = false;
    watchScreen();
    const QScreen *screen = form_.screen();
    if (!screen)
        return;
    QMargins frame;
    if (const QWindow *window = form_.windowHandle()) {
        frame = window->frameMargins();
        // The frame is measured in device pixels and rounded to logical
        // ones; at a fractional scale a pixel more a side keeps the frame
        // from reaching past the screen's edge.
        const qreal ratio = window->devicePixelRatio();
        if (!frame.isNull() && ratio != std::floor(ratio))
            frame += QMargins(1, 1, 1, 1);
    }
    fitTo(screen->availableGeometry(), frame);
}

void FormScroller::fitTo(const QRect &available, const QMargins &frame)
{
    if (fitted_ && available == lastAvailable_ && frame == lastFrame_)
        return;
    fitted_ = true;
    lastAvailable_ = available;
    lastFrame_ = frame;

    const int extent = barExtent(form_);
    fit_ = fitWindow(design_, available.size(), frame, extent);

    const auto makeBar = [this](QPointer<QScrollBar> &bar, bool wanted, Qt::Orientation orientation,
                                const QString &name) {
        if (!wanted) {
            delete bar;
            return;
        }
        if (bar)
            return;
        bar = new QScrollBar(orientation, &form_);
        // Out of the tab chain: the keys move between controls, and a
        // control that takes the focus is scrolled into view.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setAccessibleName(name);
        bar->setSingleStep(barStep);
        connect(bar, &QScrollBar::valueChanged, this, &FormScroller::place);
    };
    makeBar(horizontal_, fit_.horizontal, Qt::Horizontal, QStringLiteral("Горизонтальная прокрутка"));
    makeBar(vertical_, fit_.vertical, Qt::Vertical, QStringLiteral("Вертикальная прокрутка"));
    if (fit_.horizontal && fit_.vertical) {
        if (!corner_) {
            corner_ = new QWidget(&form_);
            corner_->setAutoFillBackground(true);
        }
    } else {
        delete corner_;
    }

    // Not resizable by the user at any size.
    form_.setFixedSize(fit_.client);
    const QSize view(fit_.client.width() - (fit_.vertical ? extent : 0),
                     fit_.client.height() - (fit_.horizontal ? extent : 0));
    if (horizontal_) {
        horizontal_->setGeometry(0, view.height(), view.width(), extent);
        horizontal_->setRange(0, std::max(0, design_.width() - view.width()));
        horizontal_->setPageStep(view.width());
    }
    if (vertical_) {
        vertical_->setGeometry(view.width(), 0, extent, view.height());
        vertical_->setRange(0, std::max(0, design_.height() - view.height()));
        vertical_->setPageStep(view.height());
    }
    if (corner_)
        corner_->setGeometry(view.width(), view.height(), extent, extent);
    for (QWidget *over : {static_cast<QWidget *>(horizontal_), static_cast<QWidget *>(vertical_),
                          corner_.data()}) {
        if (over) {
            over->raise();
            over->show();
        }
    }
    place();

    if (!fit_.fits()) {
        // The largest window that fits lies wholly on the screen only at
        // the top-left of its free area.
        if (form_.pos() != available.topLeft())
            form_.move(available.topLeft());
        if (QWidget *focus = QApplication::focusWidget(); focus && form_.isAncestorOf(focus))
            ensureVisible(focus);
    }
}

void FormScroller::place()
{
    const QPoint shift = offset();
    for (const auto &[control, at] : designed_) {
        if (control)
            control->move(at - shift);
    }
}

void FormScroller::ensureVisible(const QWidget *control)
{
    if (!control || !form_.isAncestorOf(control))
        return;
    const QRect designed(control->mapTo(&form_, QPoint(0, 0)) + offset(), control->size());
    if (horizontal_)
        horizontal_->setValue(valueShowing(*horizontal_, designed.x(), designed.width()));
    if (vertical_)
        vertical_->setValue(valueShowing(*vertical_, designed.y(), designed.height()));
}

void FormScroller::focusChanged(QWidget *now)
{
    if (!now || fit_.fits() || !form_.isAncestorOf(now))
        return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // Scrolled once the button is up: moved under the pointer while
        // pressed, a button would miss its click.
        if (!focusAfterClick_)
            qApp->installEventFilter(this);
        focusAfterClick_ = now;
        return;
    }
    ensureVisible(now);
}

void FormScroller::scheduleRefit()
{
    if (refitPending_)
        return;
    refitPending_ = true;
    QTimer::singleShot(0, this, &FormScroller::refit);
}

void FormScroller::watchScreen()
{
    QWindow *window = form_.windowHandle();
    if (!window)
        return;
    if (window != window_) {
        window_ = window;
        connect(window, &QWindow::screenChanged, this, &FormScroller::scheduleRefit);
    }
    QScreen *screen = window->screen();
    if (screen == screen_)
        return;
    if (screen_)
        disconnect(screen_, nullptr, this, nullptr);
    screen_ = screen;
    if (!screen)
        return;
    connect(screen, &QScreen::availableGeometryChanged, this, &FormScroller::scheduleRefit);
    connect(screen, &QScreen::geometryChanged, this, &FormScroller::scheduleRefit);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &FormScroller::scheduleRefit);
}

bool FormScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &form_) {
        // Watching the whole program only while a click that moved the
        // focus has its button down.
        if (event->type() == QEvent::MouseButtonRelease && focusAfterClick_) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                const QPointer<QWidget> control = std::exchange(focusAfterClick_, nullptr);
                if (control && control == QApplication::focusWidget())
                    ensureVisible(control);
            });
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:  // the window manager's frame is known once it has placed the window
    // Another screen, or another scale of it, is told by the window's and
    // the screen's signals (watchScreen); a scale of the window's own since
    // Qt 6.6 by this event too.
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
        scheduleRefit();
        break;
    case QEvent::Wheel: {
        // The wheel over the form, or over a control that leaves it.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const bool across = std::abs(wheel->angleDelta().x()) > std::abs(wheel->angleDelta().y());
        QScrollBar *bar = across ? horizontal_ : (vertical_ ? vertical_ : horizontal_);
        if (bar) {
            QCoreApplication::sendEvent(bar, event);
            return event->isAccepted();
        }
        break;
    }
    default:
        break;
    }
    return false;
}
