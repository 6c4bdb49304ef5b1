#pragma once
// One action at a time. The window's actions run on its one thread, but a
// lock wait keeps the window alive, and what the event loop delivers there
// (a screen reader's press, a queued or timer-driven click) would start a
// second action inside the first. Every action starts here, so whatever
// asked for it, the decision is made in one place: a request made while an
// action runs is dropped.

#include <QObject>
#include <functional>

class QAbstractButton;

class ActionGate : public QObject {
public:
    using QObject::QObject;

    // The one way a button is wired to its action: a click on the button
    // runs action, which starts only through enter(). Each press of the
    // button made while an action runs drops one later click of it, the one
    // that press lets out, whenever it comes: a screen reader's press
    // (animateClick) lets its click out 100 ms later, when the action that
    // ran meanwhile may be over, and a click asked for by code (click())
    // presses first too. Counted per button: two presses during one action
    // drop two clicks.
    void bind(QAbstractButton *button, std::function<void()> action);

    // Whether an action starts now. False, and nothing starts, while another
    // runs; true closes the gate until leave().
    bool enter() noexcept;
    void leave() noexcept { running_ = false; }

private:
    bool running_ = false;
};
