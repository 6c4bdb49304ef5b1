// The wait cursor while an action runs, the arrow over its boxes, and the
// cursor as it was once the action has ended, however it ended.

#include "window_fixture.h"

#include <QAbstractItemModel>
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
}

TEST_F(BusyCursorTest, WorkInsideAnActionRunsUnderTheWaitCursor)
{
    // What the actions change tells when they change it: a field's text,
    // a grid cell.
    QList<int> seen;
    QObject::connect(form->edit1, &QLineEdit::textChanged, form.get(), [&] { seen << overrideShape(); });
    QObject::connect(form->StringGrid1->model(), &QAbstractItemModel::dataChanged, form.get(),
            [&] { seen << overrideShape(); });
    apply("2");
    add({"Иванов", "Иван", "Овен", "1985", "3", "21"});
    seen.clear();

    press(form->Button4);  // Output writes the grid
    press(form->Button7);  // Clear inputs empties edit1
    press(form->Button9);  // Clear table empties the grid
    ASSERT_FALSE(seen.isEmpty());
    for (const int shape : seen)
        EXPECT_EQ(shape, int(Qt::WaitCursor));
    EXPECT_EQ(overrideShape(), noOverride);
}
