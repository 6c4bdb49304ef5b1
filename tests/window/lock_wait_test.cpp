// Another program holding a lock on a person file: while an action waits
// for it, the window goes on painting under the wait cursor and takes no
// input; at the wait limit the action gives up with "I/O error 32." and
// nothing written, and once the lock is gone the actions work again.

#include "held_elsewhere.h"
#include "rtl/filelock.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDropEvent>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <string>

using namespace std::chrono_literals;

namespace {

// Counts the paints of every widget while counting is on.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    bool counting = false;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (counting && event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

class LockWaitTest : public WindowTest {
protected:
    void SetUp() override
    {
        // No wait at all before giving up: even then the window has its
        // turn once, however late the action got to its first try.
        previousLimit = rtl::setLockWaitLimit(0ms);
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        rtl::setLockWaitLimit(previousLimit);
    }
    std::chrono::milliseconds previousLimit{};
};

TEST_F(LockWaitTest, TheWindowPaintsTakesNoInputAndGivesUpWithNothingWritten)
{
    const Person ivanov{"Иванов", "Иван", "Овен", "1985", "3", "21"};
    enter(ivanov);
    press(form->Button3);
    press(form->Button11);  // f2.txt: one record
    ASSERT_TRUE(boxes.errors.isEmpty());
    form->f2.reset();  // at its first record again, for the load
    type(form->edit6, "3");
    const QStringList inputs{form->edit1->text(), form->Edit2->text(), form->Edit3->text(),
                             form->Edit4->text(), form->Edit5->text(), form->Edit9->text()};

    const struct {
        const char *what;
        const char *held;  // the file the other program holds
        QAbstractButton *button;
    } cases[] = {
        {"Write to text file, another Write under way", "f1.txt", form->Button3},
        {"Create typed file, another Write under way", "f1.txt", form->Button11},
        {"Load test data, another conversion under way", "f2.txt", form->Button12},
        {"Create typed file, another conversion under way", "f2.txt", form->Button11},
    };
    PaintCounter paints;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray text = readFile("f1.txt"), typed = readFile("f2.txt");
        HeldElsewhere other(c.held);
        ASSERT_TRUE(other.locked());
        boxes.forget();
        QCoreApplication::processEvents();  // nothing left over to paint
        paints.paints = 0;

        // Runs only if the window handles its events inside the wait; then
        // clicks Apply, types, and asks the window to close.
        bool ranInside = false;
        int cursorInside = noOverride;
        const QObject thisCase;  // the timer goes with it, run or not
        QTimer::singleShot(0, &thisCase, [&] {
            ranInside = true;
            cursorInside = overrideShape();
            press(form->Button1);
            QTest::keyClick(form->edit1, Qt::Key_X);
            form->close();
        });
        form->update();
        paints.counting = true;
        c.button->click();
        paints.counting = false;

        EXPECT_TRUE(ranInside) << "no event handled during the wait";
        EXPECT_EQ(cursorInside, int(Qt::WaitCursor));
        EXPECT_GT(paints.paints, 0) << "no paint during the wait";
        EXPECT_EQ(boxes.errors, QStringList{"I/O error 32"});
        EXPECT_EQ(withFullStop(boxes.errors.value(0)), "I/O error 32.");
        // The input went nowhere: no array, the inputs as they were, the window open.
        EXPECT_EQ(form->Baza, nullptr);
        EXPECT_TRUE(boxes.messages.isEmpty());
        EXPECT_EQ((QStringList{form->edit1->text(), form->Edit2->text(), form->Edit3->text(), form->Edit4->text(),
                               form->Edit5->text(), form->Edit9->text()}),
                  inputs);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(readFile("f1.txt"), text);
        EXPECT_EQ(readFile("f2.txt"), typed);
        EXPECT_EQ(overrideShape(), noOverride);
    }

    // The locks gone, Write and Create typed file work as ever.
    boxes.forget();
    const QByteArray text = readFile("f1.txt");
    press(form->Button3);
    press(form->Button11);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(readFile("f1.txt"), text + text);
    EXPECT_EQ(readFile("f2.txt").size(), 2 * 108);
}

namespace {

// An input method's commit of text, and a drag of text that enters the
// field and is dropped there, as the window system hands them to it.
void commitText(QLineEdit *field)
{
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("Ж"));
    QCoreApplication::sendEvent(field, &commit);
}
void dropText(QLineEdit *field)
{
    QMimeData text;
    text.setText(QStringLiteral("Ж"));
    const QPoint at = field->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    QDropEvent drop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &drop);
}

}  // namespace

// Text that comes into a field by other ways than keys is input too: sent
// during the wait it changes nothing, sent once the action is over it
// lands as ever.
TEST_F(LockWaitTest, TextFromAnInputMethodOrADropChangesNothingDuringTheWait)
{
    const struct {
        const char *what;
        QLineEdit *field;
        void (*send)(QLineEdit *);
    } cases[] = {
        {"an input method's commit", form->edit1, commitText},
        {"a drop", form->Edit2, dropText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = c.field->text();
        HeldElsewhere other("f1.txt");
        ASSERT_TRUE(other.locked());
        boxes.forget();
        bool ranInside = false;
        const QObject thisCase;  // the timer goes with it, run or not
        QTimer::singleShot(0, &thisCase, [&] {
            ranInside = true;
            c.send(c.field);
        });
        form->Button3->click();
        ASSERT_TRUE(ranInside) << "no event handled during the wait";
        EXPECT_EQ(boxes.errors, QStringList{"I/O error 32"});
        EXPECT_EQ(c.field->text(), before);

        other.letGo();
        c.send(c.field);
        EXPECT_NE(c.field->text(), before) << "the field takes no such text at all";
    }
}

namespace {

// A part of the window that takes every drag and every drop, and notes
// each step of them that reaches it.
class DropTarget : public QWidget {
public:
    explicit DropTarget(QWidget *window) : QWidget(window)
    {
        setAcceptDrops(true);
        setGeometry(0, 0, 100, 100);
        raise();  // over the window's own controls there
    }
    QStringList told;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        told << "enter";
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        told << "move";
        event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent *) override { told << "leave"; }
    void dropEvent(QDropEvent *event) override
    {
        told << "drop";
        event->acceptProposedAction();
    }
};

// A drag of text over a place in a window, each step sent to the window
// as the window system sends it; taken: whether the window, as the window
// system sees it, takes the drag now.
class DragOver {
public:
    DragOver(QWindow *window, QPoint at) : window_(window), at_(at) { text_.setText(QStringLiteral("Ж")); }
    bool taken = false;

    // Told to the window as it enters and then as a move.
    void enter()
    {
        QDragEnterEvent entered(at_, Qt::CopyAction, &text_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_, &entered);
        move();
    }
    void move()
    {
        QDragMoveEvent moved(at_, Qt::CopyAction, &text_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_, &moved);
        taken = moved.isAccepted();
    }
    void leave()
    {
        QDragLeaveEvent left;
        QCoreApplication::sendEvent(window_, &left);
        taken = false;
    }
    void drop()
    {
        QDropEvent dropped(at_, Qt::CopyAction, &text_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_, &dropped);
        taken = dropped.isAccepted();
    }

private:
    QWindow *window_;
    QPoint at_;
    QMimeData text_;
};

}  // namespace

// A drag over the window during the wait is refused at every step, and
// nothing is dropped; a target that took the drag before the wait is told
// that it is over, by the drop as by the drag going out, and takes the next
// drag once the action is over.
TEST_F(LockWaitTest, ADragDuringTheWaitIsRefusedAndDropsNothing)
{
    DropTarget target(form.get());
    target.show();
    const QPoint over = target.mapTo(form.get(), target.rect().center());
    ASSERT_EQ(form->childAt(over), &target);
    ASSERT_TRUE(form->windowHandle());
    const struct {
        const char *what;
        bool takenBefore;  // the drag came in before the wait, and the target took it
        void (DragOver::*inWait)();
        QStringList told;  // what of it reaches the target in the wait
    } cases[] = {
        {"a drag coming in", false, &DragOver::enter, {}},
        {"a drag moving on", true, &DragOver::move, {}},
        {"a drop", true, &DragOver::drop, {"leave"}},
        {"a drag going out", true, &DragOver::leave, {"leave"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DragOver drag(form->windowHandle(), over);
        target.told.clear();
        if (c.takenBefore) {
            drag.enter();
            ASSERT_TRUE(drag.taken) << "the target refuses the drag even before the wait";
            ASSERT_EQ(target.told, (QStringList{"enter", "move"}));
            target.told.clear();
        }
        HeldElsewhere other("f1.txt");
        ASSERT_TRUE(other.locked());
        boxes.forget();
        bool ranInside = false, takenInside = false;
        QStringList toldInside;
        const QObject thisCase;  // the timer goes with it, run or not
        QTimer::singleShot(0, &thisCase, [&] {
            ranInside = true;
            (drag.*c.inWait)();
            takenInside = drag.taken;
            toldInside = target.told;
        });
        form->Button3->click();
        ASSERT_TRUE(ranInside) << "no event handled during the wait";
        EXPECT_EQ(boxes.errors, QStringList{"I/O error 32"});
        EXPECT_FALSE(takenInside) << "the window took the drag in the wait";
        EXPECT_EQ(toldInside, c.told);
        EXPECT_EQ(target.told, c.told) << "what reached it by the action's end";

        // Over the window still or gone, the drag goes out; the next one
        // comes in and is dropped as ever.
        drag.leave();
        target.told.clear();
        drag.enter();
        EXPECT_TRUE(drag.taken) << "the next drag is refused too";
        drag.drop();
        EXPECT_TRUE(drag.taken) << "the next drop is refused too";
        EXPECT_EQ(target.told, (QStringList{"enter", "move", "drop"}));
    }
}

// A shortcut in the window (it has none of its own yet; a button's
// mnemonic would be one) does not fire on a key pressed during the wait:
// shortcuts have their turn before the key itself goes to the field. Once
// the action is over it fires as ever.
TEST_F(LockWaitTest, AShortcutPressedDuringTheWaitDoesNotFire)
{
    QShortcut shortcut(QKeySequence(Qt::ALT | Qt::Key_Z), form.get());
    int fired = 0;
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
    HeldElsewhere other("f1.txt");
    ASSERT_TRUE(other.locked());
    bool ranInside = false;
    const QObject thisTest;  // the timer goes with it, run or not
    QTimer::singleShot(0, &thisTest, [&] {
        ranInside = true;
        QTest::keyClick(form->edit1, Qt::Key_Z, Qt::AltModifier);
    });
    form->Button3->click();
    ASSERT_TRUE(ranInside) << "no event handled during the wait";
    EXPECT_EQ(boxes.errors, QStringList{"I/O error 32"});
    EXPECT_EQ(fired, 0) << "the shortcut fired on a key pressed in the wait";

    const int inWait = fired;
    QTest::keyClick(form->edit1, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(fired, inWait + 1) << "the shortcut does not fire at all";
}

namespace {

// Notes each Quit that reaches the application, the lock wait's filter
// having let it by.
class QuitsSeen : public QObject {
public:
    explicit QuitsSeen(std::function<void()> seen) : seen_(std::move(seen)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit)
            seen_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> seen_;
};

// How long the event loop may take to end once asked to.
constexpr auto loopEnds = 20s;

}  // namespace

// A quit asked for during the wait (a logout ends the program so) does not
// cut the action off: it is carried out once the action is over, and the
// event loop, run here as the program runs it, ends then.
TEST_F(LockWaitTest, AQuitDuringTheWaitEndsTheProgramOnceTheActionIsOver)
{
    HeldElsewhere other("f1.txt");
    ASSERT_TRUE(other.locked());
    QStringList happened;
    const QObject thisTest;  // the timers and connections go with it
    const QuitsSeen quits([&] { happened << "quit reached the application"; });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &thisTest, [&] { happened << "event loop over"; });
    QTimer::singleShot(0, &thisTest, [&] {
        QTimer::singleShot(0, &thisTest, [&] {
            happened << "quit asked for";
            QCoreApplication::quit();
        });
        form->Button3->click();
        happened << "action over";
    });
    QTimer::singleShot(loopEnds, &thisTest, [&] {
        happened << "deadline";
        QCoreApplication::exit(1);
    });
    const int code = QCoreApplication::exec();

    EXPECT_EQ(happened, (QStringList{"quit asked for", "action over", "quit reached the application",
                                     "event loop over"}))
        << (happened.contains("deadline") ? "the event loop still ran " + std::to_string(loopEnds.count())
                                                + " s on and was ended by the test"
                                          : std::string());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(boxes.errors, QStringList{"I/O error 32"});
}

// ------------------------------------------------- one action at a time

namespace {

// The wait must not reach it: these tests let the lock go themselves, and a
// lock wait that gives up fails them with "I/O error 32".
constexpr auto notReached = 30s;

// The press a screen reader asks for through the accessibility interface.
void pressAsScreenReader(QAbstractButton *button)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// What the user may ask for while an action waits, by every way there is:
// a screen reader's press, a click queued by the event loop and a key.
void pressEveryWay(QAbstractButton *button)
{
    pressAsScreenReader(button);
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    QTest::keyClick(button, Qt::Key_Space);
}

}  // namespace

class OneActionTest : public WindowTest {
protected:
    void SetUp() override
    {
        previousLimit = rtl::setLockWaitLimit(notReached);
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        rtl::setLockWaitLimit(previousLimit);
    }
    // The sample persons, and their records less the last: Create typed
    // file changes f2.txt.
    void prepareFiles() override
    {
        writeFile("f1.txt", sample("f1.txt"));
        writeFile("f2.txt", sample("f2.txt").chopped(108));
    }
    static QByteArray sample(const char *name)
    {
        QFile f(QStringLiteral(ZODIAC_SAMPLES_DIR "/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The window started afresh on those files, with a full table of three,
    // the first two shown, and a fourth person in the inputs: any action
    // run would change something the test looks at.
    void restart()
    {
        form.reset();
        prepareFiles();
        reopen();
        fillForEveryAction();
        ASSERT_TRUE(boxes.errors.isEmpty() && boxes.messages.isEmpty());
    }
    // All that an action can change: both files, the inputs, the table, the
    // grid and the boxes shown.
    struct Outcome {
        QByteArray f1, f2;
        QStringList window;
    };
    Outcome outcome() const { return {readFile("f1.txt"), readFile("f2.txt"), windowState()}; }
    QStringList windowState() const
    {
        QStringList all{form->edit1->text(), form->Edit2->text(), form->Edit3->text(), form->Edit4->text(),
                        form->Edit5->text(), form->Edit9->text(), form->edit6->text(), form->Edit7->text(),
                        QString::number(form->Kol)};
        if (form->Baza) {
            for (std::int32_t i = 0; i < form->Baza->length(); ++i)
                all << form->Baza->oz_Famil(i);
        }
        for (int r = 1; r <= 3; ++r)
            all << row(r);
        all << boxes.messages << boxes.errors;
        return all;
    }
    std::chrono::milliseconds previousLimit{};
};

// Inside the lock wait of each file action, every button of the window is
// pressed every way; none of it runs, neither in the wait nor once the
// action is over, and the action leaves the files and the window as it
// does alone. A second conversion run inside the first emptied f2.txt and
// told nobody.
TEST_F(OneActionTest, NothingAskedForDuringTheLockWaitRuns)
{
    const struct {
        const char *what;
        const char *held;  // the file another program holds meanwhile
        QPushButton *Ui_TForm2::*button;
    } cases[] = {
        {"Write to text file", "f1.txt", &TForm2::Button3},
        {"Create typed file", "f1.txt", &TForm2::Button11},
        {"Create typed file, f2.txt held", "f2.txt", &TForm2::Button11},
        {"Load test data", "f2.txt", &TForm2::Button12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        (form.get()->*c.button)->click();
        const Outcome alone = outcome();
        ASSERT_EQ(boxes.errors, QStringList()) << "the action fails even alone";

        restart();
        const QList<QAbstractButton *> buttons = formButtons();
        ASSERT_FALSE(buttons.isEmpty());
        // The clicks each button may have had by now, raised as the test
        // asks for more, and those it had: a click beyond them went through
        // the wait (a key, a mouse click) and fails at once, where it came.
        // None comes as a button is pressed: a screen reader's press lets
        // its click out later, the queued click comes from the event loop,
        // the key never. Counted from inside the wait: the click that
        // started the action is not among them.
        QHash<const QAbstractButton *, int> allowed, clicks;
        const char *stage = "as it was pressed";
        const auto count = [&] {
            for (QAbstractButton *button : buttons) {
                QObject::connect(button, &QAbstractButton::clicked, form.get(), [&, button] {
                    EXPECT_LE(++clicks[button], allowed.value(button))
                        << nameOf(button) << ": a click more than asked for, " << stage;
                });
            }
        };
        const auto missing = [&] {
            std::string names;
            for (const QAbstractButton *button : buttons) {
                if (clicks.value(button) < allowed.value(button))
                    names += ' ' + nameOf(button);
            }
            return names;
        };
        HeldElsewhere other(c.held);
        ASSERT_TRUE(other.locked());
        // Driven by the wait's own passes through the event loop: the
        // presses in the first, the lock let go once every click asked for
        // has come, with presses whose clicks come only after the action:
        // nothing is handled between them and the action's end.
        bool pressed = false, letGo = false;
        QTimer pass;
        pass.setInterval(0);
        QObject::connect(&pass, &QTimer::timeout, [&] {
            if (!pressed) {
                pressed = true;
                count();
                for (QAbstractButton *button : buttons)
                    pressEveryWay(button);
                stage = "in the wait";
                for (QAbstractButton *button : buttons)
                    allowed[button] += 2;  // the screen reader's and the queued one
            } else if (!letGo && missing().empty()) {
                letGo = true;
                // A screen reader's press whose click comes only after the
                // action, and then a click in the wait, as a queued one is
                // delivered: each of the two presses drops its own click.
                stage = "as the lock was let go";
                for (QAbstractButton *button : buttons) {
                    pressAsScreenReader(button);
                    ++allowed[button];
                    button->click();
                }
                stage = "after the wait";
                for (QAbstractButton *button : buttons)
                    ++allowed[button];
                other.letGo();
            }
        });
        pass.start();
        (form.get()->*c.button)->click();
        pass.stop();
        ASSERT_TRUE(pressed) << "the action did not wait for the lock";
        EXPECT_TRUE(letGo) << "the wait gave up before the clicks asked for in it came; none yet from:" << missing();
        EXPECT_TRUE(QTest::qWaitFor([&] { return missing().empty(); }, 10000))
            << "the presses made as the lock was let go did not click within 10 s:" << missing();
        const Outcome now = outcome();
        EXPECT_TRUE(now.f1 == alone.f1) << "f1.txt: " << now.f1.size() << " bytes, alone " << alone.f1.size();
        EXPECT_TRUE(now.f2 == alone.f2) << "f2.txt: " << now.f2.size() << " bytes, alone " << alone.f2.size();
        EXPECT_EQ(now.window, alone.window);
    }
}

namespace {

// How long a box may wait for its answer before the test closes it.
constexpr auto boxAnswered = 20s;

// A click where the control is, through the window, as a screen reader
// that routes the pointer there clicks: the place is the one its
// accessibility interface gives.
void clickAsScreenReader(QAbstractButton *button)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(accessible);
    QWindow *window = button->window()->windowHandle();
    ASSERT_TRUE(window);
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(accessible->rect().center()));
}

}  // namespace

// A box that opens during a lock wait is answered as any box is: by a key,
// by a screen reader's press or click, and by closing it. Each way is
// input the wait itself drops, taken there in the box's own loop. Bounded:
// a box left open, however far the test got, is closed by the test, which
// then fails naming the step.
TEST_F(OneActionTest, ABoxOpenedDuringTheWaitCanBeAnswered)
{
    BoxDialogs real(form.get());
    const struct {
        const char *way;
        void (*answer)(QMessageBox *box);
    } ways[] = {
        {"a key", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"a screen reader's press", [](QMessageBox *box) { pressAsScreenReader(box->button(QMessageBox::Ok)); }},
        {"a screen reader's click", [](QMessageBox *box) { clickAsScreenReader(box->button(QMessageBox::Ok)); }},
        {"closing it", [](QMessageBox *box) { box->close(); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        HeldElsewhere other("f1.txt");
        ASSERT_TRUE(other.locked());
        std::string step = "open a box in the wait";
        bool forced = false, answered = false;
        const QObject thisWay;  // the timers go with it, run or not
        QTimer::singleShot(0, &thisWay, [&] {
            // In the wait. The deadline is armed first: whichever step
            // fails, the box is closed and the test goes on.
            QTimer deadline;
            deadline.setSingleShot(true);
            QObject::connect(&deadline, &QTimer::timeout, [&] {
                forced = true;
                closeEveryBox();
            });
            deadline.start(boxAnswered);
            // From within the box's own loop.
            QTimer::singleShot(0, &thisWay, [&] {
                step = "find the box";
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                step = "the box on the screen";
                if (!QTest::qWaitForWindowExposed(box, int(std::chrono::milliseconds(boxAnswered).count())))
                    return;
                step = std::string("answer it by ") + w.way;
                w.answer(box);
            });
            real.message(QStringLiteral("Проверка"));
            answered = !forced;
            other.letGo();
        });
        press(form->Button3);
        EXPECT_TRUE(answered) << "the box was not answered within " << boxAnswered.count()
                              << " s and was closed by the test; the step: " << step;
        EXPECT_TRUE(boxes.errors.isEmpty());
    }
}
