// Another program holding a lock on a person file: while an action waits
// for it, the window goes on painting under the wait cursor and takes no
// input; at the wait limit the action gives up with "I/O error 32." and
// nothing written, and once the lock is gone the actions work again.

#include "rtl/filelock.h"
#include "window_fixture.h"

#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A lock through an opening of its own, as another program holds it.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const char *name) : fd_(::open(name, O_RDONLY | O_CLOEXEC))
    {
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldElsewhere()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldElsewhere(const HeldElsewhere &) = delete;
    HeldElsewhere &operator=(const HeldElsewhere &) = delete;
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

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
        previousLimit = rtl::setLockWaitLimit(300ms);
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
        QTimer::singleShot(0, form.get(), [&] {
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
