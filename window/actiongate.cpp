#include "window/actiongate.h"

#include <QAbstractButton>
#include <memory>

void ActionGate::bind(QAbstractButton *button, std::function<void()> action)
{
    // Clicks still owed to presses made while an action ran; this button's
    // alone.
    const auto owed = std::make_shared<int>(0);
    connect(button, &QAbstractButton::pressed, this, [this, owed] {
        if (running_)
            ++*owed;
    });
    connect(button, &QAbstractButton::clicked, this, [owed, action = std::move(action)] {
        if (*owed > 0) {
            --*owed;
            return;
        }
        action();
    });
}

bool ActionGate::enter() noexcept
{
    if (running_)
        return false;
    running_ = true;
    return true;
}
