#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <vector>

// Orca takes a caret event from a focused field that is not yet its focus
// as the focus moving there, silently, and the Focus event after it as
// nothing new. Qt 6.4 sends the caret event of a field that takes the focus
// from its focus-in, before the Focus event itself, whenever the caret lands
// elsewhere than it last was: the field reached by Tab is then not spoken.
// So a caret event from the control taking the focus is held until its
// Focus event has gone out. (Only where qtNeeds::focusBeforeCaret.)
class FocusFirst : public QObject {
public:
    using Forward = void (*)(QAccessibleEvent *);

    // One for each application, which owns it: a second application in the
    // same process (as tests make) gets one of its own. Events go on
    // through forward.
    static FocusFirst &instance(Forward forward);

    void handle(QAccessibleEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusFirst(QObject *parent, Forward forward);
    void release();

    Forward forward_;
    QPointer<QObject> entering_;  // the control taking the focus
    std::vector<int> held_;       // its caret positions, in order
};
