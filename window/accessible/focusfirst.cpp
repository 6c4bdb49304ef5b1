/*
 * Delays the caret events of a widget that is gaining the focus until its Focus event has passed.
 * The application-wide filter marks the widget at FocusIn, handle() stores its caret positions,
 * and release() replays them in order. Events of other objects go straight through.
 */
#include "window/accessible/focusfirst.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <utility>

FocusFirst &FocusFirst::instance(Forward forward)
{
    static QPointer<FocusFirst> one;
    if (!one)
        one = new FocusFirst(qApp, forward);
    return *one;
}

FocusFirst::FocusFirst(QObject *parent, Forward forward) : QObject(parent), forward_(forward)
{
    qApp->installEventFilter(this);
}

void FocusFirst::handle(QAccessibleEvent *event)
{
    if (entering_ && event->object() == entering_) {
        if (event->type() == QAccessible::TextCaretMoved) {
            held_.push_back(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
            return;
        }
        if (event->type() == QAccessible::Focus) {
            forward_(event);
            release();
            return;
        }
    }
    forward_(event);
}

bool FocusFirst::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        // Positions still held for the previous control go out before the new one takes its place.
        release();
        entering_ = watched;
        // No Focus event follows where the window is not active: what was
        // held goes out on the next turn.
        QTimer::singleShot(0, this, [this] { release(); });
    }
    return QObject::eventFilter(watched, event);
}

void FocusFirst::release()
{
    // Both members are emptied before anything is forwarded, so an event arriving during the
    // replay is not held again.
    const QPointer<QObject> control = std::exchange(entering_, nullptr);
    const std::vector<int> held = std::exchange(held_, {});
    for (const int position : held) {
        // Forwarding may delete the control; the rest is then dropped.
        if (!control)
            return;
        QAccessibleTextCursorEvent caret(control, position);
        forward_(&caret);
    }
}
