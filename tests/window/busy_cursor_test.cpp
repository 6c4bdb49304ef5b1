// The wait cursor while an action runs, the arrow over its boxes, and the
// cursor as it was once the action has ended, however it ended.

#include "rtl/syscalls.h"
#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <functional>

using BusyCursorTest = WindowTest;

TEST_F(BusyCursorTest, EveryActionEndsWithTheCursorAsItWasAndItsBoxesShowTheArrow)
{
    enum Ends { quietly, withMessage, withError };
    const struct {
        const char *what;
        std::function<void()> before;
        QAbstractButton *button;
        Ends ends;
    } cases[] = {
        {"Apply 0", [&] { type(form->edit6, "0"); }, form->Button1, withMessage},
        {"Apply abc", [&] { type(form->edit6, "abc"); }, form->Button1, withMessage},
        {"Output, no array", [] {}, form->Button4, withMessage},
        {"Sort, no array", [] {}, form->Button6, withMessage},
        {"Delete, no array", [] {}, form->Button10, withMessage},
        {"Find, empty month", [] {}, form->Button5, withError},
        {"Load, typed file empty", [] {}, form->Button12, withError},
        {"Add, year untouched", [] {}, form->Button2, withError},
        {"Write to text file", [] {}, form->Button3, quietly},
        {"Create typed file", [] {}, form->Button11, quietly},
        {"Clear inputs", [] {}, form->Button7, quietly},
        {"Clear table", [] {}, form->Button9, quietly},
        {"Apply 3", [&] { type(form->edit6, "3"); }, form->Button1, quietly},
        {"Add", [&] { enter({"Иванов", "Иван", "Овен", "1985", "3", "21"}); }, form->Button2, quietly},
    };
    ASSERT_EQ(overrideShape(), noOverride);
    for (const auto &c : cases) {
        c.before();
        boxes.forget();
        press(c.button);
        EXPECT_EQ(overrideShape(), noOverride) << c.what;
        EXPECT_EQ(boxes.messages.size(), c.ends == withMessage ? 1 : 0) << c.what;
        EXPECT_EQ(boxes.errors.size(), c.ends == withError ? 1 : 0) << c.what;
        for (const int shape : boxes.cursors)
            EXPECT_EQ(shape, int(Qt::ArrowCursor)) << c.what;
    }
    // Every button the window has, whatever it does from here.
    const QList<QAbstractButton *> buttons = formButtons();
    ASSERT_FALSE(buttons.isEmpty());
    for (QAbstractButton *button : buttons) {
        boxes.forget();
        press(button);
        EXPECT_EQ(overrideShape(), noOverride) << nameOf(button);
        for (const int shape : boxes.cursors)
            EXPECT_EQ(shape, int(Qt::ArrowCursor)) << nameOf(button);
    }
}

namespace {

// The cursor at each system call the file layer makes.
class CursorAtCalls : public rtl::sys::Faults {
public:
    explicit CursorAtCalls(QList<int> &seen) : seen_(seen) { rtl::sys::setFaults(this); }
    ~CursorAtCalls() override { rtl::sys::setFaults(nullptr); }
    CursorAtCalls(const CursorAtCalls &) = delete;
    CursorAtCalls &operator=(const CursorAtCalls &) = delete;
    int before(rtl::sys::Call, std::size_t &) override
    {
        seen_ << overrideShape();
        return 0;
    }

private:
    QList<int> &seen_;
};

}  // namespace

// What an action does that shows from outside (a field's text, a grid cell,
// a system call on a person file, a box over it) happens under the wait
// cursor, for every button the window has: a button wired past the action
// gate does its work under the arrow. Each button's work shows in one of
// the two states at least; a button whose work shows in neither needs a
// state here where it does.
TEST_F(BusyCursorTest, WorkInsideEveryActionRunsUnderTheWaitCursor)
{
    const struct {
        const char *what;
        std::function<void()> prepare;
    } states[] = {
        {"as the window starts", [] {}},
        {"with a full table of three, two shown, and a fourth in the inputs",
         [&] { fillForEveryAction(); }},
    };
    const int buttonCount = int(formButtons().size());
    ASSERT_GT(buttonCount, 0);
    for (int i = 0; i < buttonCount; ++i) {
        int shown = 0;
        std::string name;
        for (const auto &state : states) {
            reopen();
            state.prepare();
            QAbstractButton *button = formButtons().value(i);
            ASSERT_NE(button, nullptr);
            name = nameOf(button);
            SCOPED_TRACE(name + ", " + state.what);
            boxes.forget();

            QList<int> seen;
            const auto note = [&] { seen << overrideShape(); };
            for (QLineEdit *field : form->findChildren<QLineEdit *>())
                QObject::connect(field, &QLineEdit::textChanged, form.get(), note);
            for (QComboBox *list : form->findChildren<QComboBox *>())
                QObject::connect(list, &QComboBox::currentTextChanged, form.get(), note);
            QObject::connect(form->StringGrid1->model(), &QAbstractItemModel::dataChanged, form.get(), note);
            {
                const CursorAtCalls calls(seen);
                press(button);
            }
            seen << boxes.cursorsUnder;
            for (const int shape : seen)
                EXPECT_EQ(shape, int(Qt::WaitCursor));
            EXPECT_EQ(overrideShape(), noOverride);
            shown += int(seen.size());
        }
        EXPECT_GT(shown, 0) << name << ": nothing of its action showed in any state";
    }
}
