#pragma once
// One action at a time. The window's actions run on its one thread, but a
// lock wait keeps the window alive, and what the event loop delivers there
// (a screen reader's press, a queued or timer-driven click) would start a
// second action inside the first. Every action starts here, so whatever
// asked for it, the decision is made in one place: a request made while an
// action runs is dropped.

#include <QObject>
#include <QSet>

class QAbstractButton;

class ActionGate : public QObject {
public:
    using QObject::QObject;

    // Watches the button's presses. A press is when a click is asked for:
    // a screen reader's press (animateClick) lets its click out 100 ms
    // later, when the action that ran meanwhile may be over, and that late
    // click is dropped too.
    void watch(QAbstractButton *button);

    // Whether an action asked for by from (the button clicked; nullptr for
    // a direct call) starts now. False, and nothing starts, while another
    // runs or when from was pressed while one ran; true closes the gate
    // until leave().
    bool enter(const QObject *from);
    void leave() noexcept { running_ = false; }

private:
    bool running_ = false;
    QSet<const QObject *> pressedWhileRunning_;
};
