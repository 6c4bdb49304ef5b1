#include "window/lockwait.h"

#include "rtl/filelock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>

namespace {

// Drops what the user does: a click or a key press let through would start
// another action inside the waiting one.
class SwallowInput : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Quit:
            return true;
        case QEvent::Close:
            // Refused, not lost in between: the window stays, and the user
            // closes it once the action is over.
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

void whileWaiting()
{
    if (!QCoreApplication::instance())
        return;
    SwallowInput swallow;
    QCoreApplication::instance()->installEventFilter(&swallow);
    // Paints, timers and the window system's own requests; the input among
    // them goes to the filter.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&swallow);
}

}  // namespace

void installLockWait() { rtl::setLockWaitHook(whileWaiting); }
