#include "window/lockwait.h"

#include "rtl/filelock.h"

#include <QCoreApplication>
#include <QDragLeaveEvent>
#include <QEvent>
#include <QThread>

namespace {

// A Quit arrived during a lock wait and waits for the action's end.
bool quitAskedDuringWait = false;

// Drops what the user does to the window while the wait lasts: typing into
// a field there would be lost to the action's end, and a click goes to an
// action that cannot start. Qt's own classification of input (every
// QInputEvent: mouse, keys, wheel, touch, tablet, gestures, context menus)
// decides, and the input Qt delivers otherwise is named below. Events are
// dropped rather than held back with ExcludeUserInputEvents, which would
// hand them to the window once the action is over.
class SwallowInput : public QObject {
public:
    SwallowInput() : level_(QThread::currentThread()->loopLevel()) { qApp->installEventFilter(this); }
    ~SwallowInput() override { qApp->removeEventFilter(this); }
    SwallowInput(const SwallowInput &) = delete;
    SwallowInput &operator=(const SwallowInput &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An event loop nested in the wait (a box) is not the wait: its box
        // is answered by mouse, key and screen reader, and closed.
        if (QThread::currentThread()->loopLevel() != level_)
            return false;
        if (event->isInputEvent())
            return true;
        switch (event->type()) {
        case QEvent::InputMethod:  // text an input method commits
        case QEvent::DragEnter:    // a drag over the window, refused
        case QEvent::DragMove:
        case QEvent::Shortcut:     // a shortcut's press of a control
            // An input method's queries (InputMethodQuery) are not input:
            // they are answered as ever. A shortcut's key is dropped above,
            // its ShortcutOverride with it but unanswered, and so Qt goes
            // on to the shortcut: dropped here. A drag going out
            // (DragLeave) asks for nothing: it goes by, and a target that
            // took the drag before the wait learns that it is over.
            event->ignore();
            return true;
        case QEvent::Drop: {
            // Refused, as its drag is. A target that took the drag before
            // the wait is told that it went out, as when a drag is called
            // off; else it, and the window, would hold on to the drag.
            QDragLeaveEvent gone;
            QCoreApplication::sendEvent(watched, &gone);
            event->ignore();
            return true;
        }
        case QEvent::Close:
            // Refused, not lost in between: the window stays, and the user
            // closes it once the action is over.
            event->ignore();
            return true;
        case QEvent::Quit:
            // Refused for now, as a close is, but not lost: carried out once
            // the action is over, the window no longer closed under it.
            quitAskedDuringWait = true;
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    int level_;
};

void whileWaiting()
{
    if (!QCoreApplication::instance())
        return;
    const SwallowInput swallow;
    // Paints, timers and the window system's own requests; the input among
    // them goes to the filter, which goes with this call.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

void installLockWait() { rtl::setLockWaitHook(whileWaiting); }

void honourQuitAskedDuringWait() noexcept
{
    if (!quitAskedDuringWait || !QCoreApplication::instance())
        return;
    try {
        // Posted: carried out by the event loop, as the quit itself would
        // have been, with the action wholly over.
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        quitAskedDuringWait = false;
    } catch (...) {
        // Kept for the next action's end.
    }
}
