#include "window/actiongate.h"

#include <QAbstractButton>

void ActionGate::watch(QAbstractButton *button)
{
    connect(button, &QAbstractButton::pressed, this, [this, button] {
        if (running_)
            pressedWhileRunning_.insert(button);
        else
            pressedWhileRunning_.remove(button);
    });
}

bool ActionGate::enter(const QObject *from)
{
    const bool late = from && pressedWhileRunning_.remove(from);
    if (running_ || late)
        return false;
    running_ = true;
    return true;
}
