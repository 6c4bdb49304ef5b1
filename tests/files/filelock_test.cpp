// The locks between two programs on one folder: an action waits for the
// other's lock instead of failing, gives up with error 32 when the other
// holds it past the wait limit, and lets go of its locks however it ends.

#include "child.h"
#include "fault_plan.h"
#include "held_elsewhere.h"
#include "files/unit4.h"
#include "workdir.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/file.h>

using namespace std::chrono_literals;

namespace {

const std::array<QString, 6> ivanov{QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Овен"),
                                    QStringLiteral("1985"),   QStringLiteral("3"),    QStringLiteral("21")};

// Whether another process can lock the file at once, as a second window would.
bool freeForOthers(const char *name)
{
    Child other(std::string("a lock on ") + name + " by another process", [name] {
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
    });
    return other.wait() == 0;
}

// The wait limit and a counting wait hook for one test. A limit meant to be
// reached is reached for certain only where the lock is held for good; one
// let go during the wait is let go from the hook, under a limit no stall
// of the machine comes near.
class LockWait {
public:
    explicit LockWait(std::chrono::milliseconds limit) : previous_(rtl::setLockWaitLimit(limit))
    {
        rtl::setLockWaitHook([this] {
            ++calls;
            if (onCall)
                onCall();
        });
    }
    ~LockWait()
    {
        rtl::setLockWaitHook(nullptr);
        rtl::setLockWaitLimit(previous_);
    }
    LockWait(const LockWait &) = delete;
    LockWait &operator=(const LockWait &) = delete;

    void limit(std::chrono::milliseconds limit) { rtl::setLockWaitLimit(limit); }

    int calls = 0;
    std::function<void()> onCall;  // run at each call

private:
    std::chrono::milliseconds previous_;
};

// flock answers err, as the system of another machine might: every time,
// or the first `times` times only, the real flock answering after that.
class FlockAnswers : public rtl::sys::Faults {
public:
    explicit FlockAnswers(int err, int times = -1) : err_(err), times_(times) { rtl::sys::setFaults(this); }
    ~FlockAnswers() override { rtl::sys::setFaults(nullptr); }
    FlockAnswers(const FlockAnswers &) = delete;
    FlockAnswers &operator=(const FlockAnswers &) = delete;

    int before(Call call, std::size_t &) override
    {
        if (call != Call::Lock || times_ == 0)
            return 0;
        if (times_ > 0)
            --times_;
        return err_;
    }

private:
    int err_;
    int times_;
};

}  // namespace

using FileLockTest = PersonFiles;

// The other window, another process, holds f1.txt while it writes; Write
// waits, then appends after what the other wrote, and reports nothing. The
// other lets go only when asked from the wait hook: its first call tells
// that Write was refused and is waiting.
TEST_F(FileLockTest, WriteWaitsForTheOtherWindowInsteadOfFailing)
{
    writeBytes("f1.txt", "");
    Line line;
    ASSERT_TRUE(line.ok());
    Child other("the other window", [&line] {
        line.childSide();
        const int fd = ::open("f1.txt", O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !line.send('L'))
            return 1;
        if (line.receive() != 'W')
            return 2;
        const bool written = ::write(fd, "other\r\n", 7) == 7;
        ::close(fd);  // its only opening: the lock goes with it
        return line.send(written ? 'D' : 'E') && written ? 0 : 3;
    });
    ASSERT_TRUE(other.started());
    line.parentSide();
    ASSERT_TRUE(line.reply('L', "lock f1.txt"));
    LockWait wait(60s);
    wait.onCall = [&] {
        if (wait.calls != 1)
            return;
        if (const auto done = line.ask('W', 'D', "write its line and let go of f1.txt"); !done)
            throw StepFailed(done.message());
    };
    try {
        EXPECT_EQ(ioCode([&] { writePerson(f1, ivanov); }), 0);
    } catch (const StepFailed &e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(wait.calls, 1) << "Write was never refused, or waited on after the lock was let go";
    line.hangUp();  // a child never asked ends now, not at its deadline
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(readBytes("f1.txt"), "other\r\n" + textOf(ivanov));
}

// A lock kept after its action would stop the other window for good.
TEST_F(FileLockTest, EveryActionLetsGoOfItsLocksHoweverItEnds)
{
    writeBytes("f1.txt", "");
    writeBytes("f2.txt", "");
    f2.reset();
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "succeeding");
        {
            std::optional<Plan> full;
            if (failing)
                full.emplace(Call::Write, 1, Fault::Full);
            EXPECT_EQ(ioCode([&] { writePerson(f1, ivanov); }) != 0, failing);
            EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }) != 0, failing);
            ioCode([&] { readZapis(f2); });
        }
        EXPECT_TRUE(freeForOthers("f1.txt"));
        EXPECT_TRUE(freeForOthers("f2.txt"));
    }
}

// What flock answers is decided: no locks on the file system is going on
// unlocked, a lock held elsewhere is waited for, calling the wait hook
// between tries, and taken once let go, or is error 32 at the limit; and
// anything else is an I/O error at once. Only the person is written.
TEST_F(FileLockTest, EveryAnswerOfFlockIsDecided)
{
    const QByteArray before = textOf(ivanov);
    constexpr int always = -1;
    const struct {
        const char *what;
        int err;
        int times;  // flocks answered err, or always
        std::chrono::milliseconds limit;
        int code;   // 0: the person is written
        int waits;  // calls of the wait hook; -1: the clock's affair
    } cases[] = {
        {"no locks (ENOLCK)", ENOLCK, always, 60s, 0, 0},
        {"no flock on this file system", EOPNOTSUPP, always, 60s, 0, 0},
        {"held elsewhere, let go during the wait", EWOULDBLOCK, 3, 60s, 0, 3},
        // Held for good: the limit is reached whatever the machine does.
        {"held elsewhere past the limit", EWOULDBLOCK, always, 100ms, rtl::io::SharingViolation, -1},
        {"a failing device", EIO, always, 60s, rtl::io::DeviceFault, 0},
        {"an unknown refusal", EINVAL, always, 60s, EINVAL, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("f1.txt", before);
        LockWait wait(c.limit);
        {
            FlockAnswers answers(c.err, c.times);
            EXPECT_EQ(ioCode([&] { writePerson(f1, ivanov); }), c.code);
        }
        EXPECT_EQ(readBytes("f1.txt"), c.code == 0 ? before + textOf(ivanov) : before);
        if (c.waits >= 0) {
            EXPECT_EQ(wait.calls, c.waits);
        }
        if (c.code == rtl::io::SharingViolation) {
            EXPECT_FALSE(f1.isOpen()) << "a file whose lock was not had stays open";
        }
    }
    // As Write, so Create typed file and Load.
    writeBytes("f2.txt", QByteArray(reinterpret_cast<const char *>(recordOf(ivanov).data()), Tzapis::size));
    f2.reset();
    LockWait wait(50ms);
    FlockAnswers held(EWOULDBLOCK);
    EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), rtl::io::SharingViolation);
    EXPECT_EQ(ioCode([&] { readZapis(f2); }), rtl::io::SharingViolation);
}

// The other program's locks, real ones: each action gives up at the limit
// without touching the file it waited for, and takes a lock let go during
// its wait.
TEST_F(FileLockTest, AnActionGivesUpOnALockHeldPastTheLimitAndTouchesNothing)
{
    const QByteArray text = textOf(ivanov);
    const QByteArray records(reinterpret_cast<const char *>(recordOf(ivanov).data()), Tzapis::size);
    writeBytes("f1.txt", text);
    writeBytes("f2.txt", records + records);
    f2.reset();
    // The locks below are held for good: each action reaches the limit.
    LockWait wait(150ms);
    {
        // Another window's Write under way.
        HeldElsewhere writing("f1.txt", LOCK_EX);
        ASSERT_TRUE(writing.locked());
        EXPECT_EQ(ioCode([&] { writePerson(f1, ivanov); }), rtl::io::SharingViolation);
        EXPECT_EQ(readBytes("f1.txt"), text);
        EXPECT_FALSE(f1.isOpen());
        EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), rtl::io::SharingViolation);
        EXPECT_EQ(readBytes("f2.txt"), records + records);
        EXPECT_FALSE(f1.isOpen());
        EXPECT_TRUE(f2.isOpen()) << "the typed file is not touched before the text file is had";
    }
    {
        // Another window's conversion rebuilding f2.txt: ours gives up before
        // emptying it, and a Load gives up using no record.
        HeldElsewhere converting("f2.txt", LOCK_EX);
        ASSERT_TRUE(converting.locked());
        EXPECT_EQ(ioCode([&] { readZapis(f2); }), rtl::io::SharingViolation);
        EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), rtl::io::SharingViolation);
        EXPECT_EQ(readBytes("f2.txt"), records + records);
        EXPECT_FALSE(f2.isOpen()) << "as when the typed file cannot be opened";
        EXPECT_TRUE(f1.isOpen());
    }
    f2.reset();
    {
        // A load first, then the other's conversion, over a lock let go at
        // the second call of the wait hook: taken, no error.
        HeldElsewhere converting("f2.txt", LOCK_EX);
        ASSERT_TRUE(converting.locked());
        wait.limit(60s);
        wait.calls = 0;
        wait.onCall = [&] {
            if (wait.calls == 2)
                converting.letGo();
        };
        EXPECT_EQ(ioCode([&] { readZapis(f2); }), 0);
        EXPECT_EQ(wait.calls, 2);
    }
    wait.onCall = nullptr;
    EXPECT_EQ(ioCode([&] { writePerson(f1, ivanov); }), 0);
    EXPECT_EQ(readBytes("f1.txt"), text + text);
    EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), 0);
    EXPECT_EQ(readBytes("f2.txt"), records + records);
}

// A lock this process already holds covers a second one on the same file,
// except that its shared lock cannot make it the only writer: that is an
// error at once, where the wait would be for itself.
TEST_F(FileLockTest, ALockOfThisProcessCoversOrRefusesAtOnce)
{
    writeBytes("f1.txt", "");
    LockWait wait(10s);
    rtl::TextFile reader;
    reader.assign("f1.txt");
    reader.reset();
    {
        const rtl::FileLock reading = reader.lock(rtl::FileLock::Shared);
        EXPECT_EQ(ioCode([&] { writePerson(f1, ivanov); }), rtl::io::SharingViolation);
        EXPECT_EQ(readBytes("f1.txt"), "");
        EXPECT_EQ(ioCode([&] { const rtl::FileLock again = reader.lock(rtl::FileLock::Shared); }), 0);
    }
    {
        const rtl::FileLock writing = reader.lock(rtl::FileLock::Exclusive);
        EXPECT_EQ(ioCode([&] { writePerson(f1, ivanov); }), 0);
        EXPECT_EQ(ioCode([&] { const rtl::FileLock reading = reader.lock(rtl::FileLock::Shared); }), 0);
    }
    EXPECT_EQ(readBytes("f1.txt"), textOf(ivanov));
    EXPECT_EQ(wait.calls, 0);
}

// A file goes on this process's list of held locks only once its lock is
// had: a second lock asked for while the first still waits (an action
// started inside another's wait) is refused at once, never taken as
// covered; once the wait is over, by giving up or by the lock had, the
// list tells the truth again.
TEST_F(FileLockTest, AFileIsListedOnlyOnceItsLockIsHad)
{
    writeBytes("f1.txt", "");
    rtl::TextFile other;
    other.assign("f1.txt");
    other.reset();
    LockWait wait(60s);
    std::optional<FlockAnswers> held(EWOULDBLOCK);  // another program holds f1.txt
    int inside = -1;   // the second lock's I/O error, asked for in the wait
    bool covered = false;
    wait.onCall = [&] {
        if (!held)
            return;
        inside = ioCode([&] { covered = !other.lock(rtl::FileLock::Shared).held(); });
        held.reset();  // the other program lets go
    };
    rtl::TextFile first;
    first.assign("f1.txt");
    first.reset();
    {
        const rtl::FileLock reading = first.lock(rtl::FileLock::Shared);
        EXPECT_TRUE(reading.held());
        EXPECT_EQ(inside, rtl::io::SharingViolation) << (covered ? "taken as covered" : "");
        // Had now: a second shared lock is covered by it.
        const rtl::FileLock again = other.lock(rtl::FileLock::Shared);
        EXPECT_FALSE(again.held());
    }
    // A lock given up at the limit leaves nothing listed: the next is had.
    wait.limit(0ms);
    {
        FlockAnswers refused(EWOULDBLOCK);
        EXPECT_EQ(ioCode([&] { first.lock(rtl::FileLock::Shared); }), rtl::io::SharingViolation);
    }
    wait.limit(60s);
    EXPECT_TRUE(first.lock(rtl::FileLock::Exclusive).held());
}

namespace {

// A wait hook whose copy runs out of memory while armed, as any copy of a
// std::function can.
class HookCopyFails {
public:
    explicit HookCopyFails(std::shared_ptr<bool> armed) : armed_(std::move(armed)) {}
    HookCopyFails(const HookCopyFails &other) : armed_(other.armed_)
    {
        if (*armed_)
            throw std::bad_alloc();
    }
    HookCopyFails &operator=(const HookCopyFails &) = delete;
    void operator()() const {}

private:
    std::shared_ptr<bool> armed_;
};

}  // namespace

// A lock that fails before its wait, at its own descriptor of the file (a
// failing device) or at the copy of the wait hook (no memory), fails with
// that error and leaves nothing on this process's list: the next lock of
// the same file is had, not refused as one still waited for.
TEST_F(FileLockTest, ALockThatFailsBeforeItsWaitLeavesNothingListed)
{
    writeBytes("f1.txt", "");
    rtl::TextFile file;
    file.assign("f1.txt");
    file.reset();
    // 0 when the next lock of the file is had, -1 when it is taken as
    // covered, else the I/O error that refused it.
    const auto nextLock = [&] {
        bool had = false;
        const int code = ioCode([&] { had = file.lock(rtl::FileLock::Exclusive).held(); });
        return code != 0 ? code : had ? 0 : -1;
    };
    {
        SCOPED_TRACE("its descriptor refused");
        {
            Plan dupFails(Call::Dup, 1, Fault::Failing);
            EXPECT_EQ(ioCode([&] { file.lock(rtl::FileLock::Shared); }), rtl::io::DeviceFault);
            EXPECT_TRUE(dupFails.fired()) << "the lock took its descriptor past the system-call seam";
        }
        EXPECT_EQ(nextLock(), 0);
    }
    {
        SCOPED_TRACE("the wait hook's copy out of memory");
        const auto armed = std::make_shared<bool>(false);
        rtl::setLockWaitHook(HookCopyFails(armed));
        *armed = true;
        EXPECT_THROW(file.lock(rtl::FileLock::Shared), std::bad_alloc);
        *armed = false;
        rtl::setLockWaitHook(nullptr);
        EXPECT_EQ(nextLock(), 0);
    }
}
