// The locks between two programs on one folder: an action waits for the
// other's lock instead of failing, gives up with error 32 when the other
// holds it past the wait limit, and lets go of its locks however it ends.

#include "fault_plan.h"
#include "files/unit4.h"
#include "workdir.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

const std::array<QString, 6> ivanov{QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Овен"),
                                    QStringLiteral("1985"),   QStringLiteral("3"),    QStringLiteral("21")};

// Whether another process can lock the file at once, as a second window would.
bool freeForOthers(const char *name)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A shorter wait limit and a counting wait hook for one test.
class ShortWait {
public:
    explicit ShortWait(std::chrono::milliseconds limit) : previous_(rtl::setLockWaitLimit(limit))
    {
        rtl::setLockWaitHook([this] {
            ++calls;
            if (onCall)
                onCall();
        });
    }
    ~ShortWait()
    {
        rtl::setLockWaitHook(nullptr);
        rtl::setLockWaitLimit(previous_);
    }
    ShortWait(const ShortWait &) = delete;
    ShortWait &operator=(const ShortWait &) = delete;

    int calls = 0;
    std::function<void()> onCall;  // run at each call

private:
    std::chrono::milliseconds previous_;
};

// Every flock answers err, as the system of another machine might.
class FlockAnswers : public rtl::sys::Faults {
public:
    explicit FlockAnswers(int err) : err_(err) { rtl::sys::setFaults(this); }
    ~FlockAnswers() override { rtl::sys::setFaults(nullptr); }
    FlockAnswers(const FlockAnswers &) = delete;
    FlockAnswers &operator=(const FlockAnswers &) = delete;

    int before(Call call, std::size_t &) override { return call == Call::Lock ? err_ : 0; }

private:
    int err_;
};

// A lock on a file through an opening of its own, as another program holds it.
class HeldElsewhere {
public:
    HeldElsewhere(const char *name, int operation) : fd_(::open(name, O_RDONLY | O_CLOEXEC))
    {
        locked_ = fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0;
    }
    ~HeldElsewhere() { letGo(); }
    HeldElsewhere(const HeldElsewhere &) = delete;
    HeldElsewhere &operator=(const HeldElsewhere &) = delete;

    bool locked() const { return locked_; }
    void letGo()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool locked_ = false;
};

}  // namespace

using FileLockTest = PersonFiles;

// The other window holds f1.txt while it writes; Write waits, then appends
// after what the other wrote, and reports nothing.
TEST_F(FileLockTest, WriteWaitsForTheOtherWindowInsteadOfFailing)
{
    writeBytes("f1.txt", "");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open("f1.txt", O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "x", 1) != 1)
            ::_exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const bool written = ::write(fd, "other\r\n", 7) == 7;
        ::_exit(written ? 0 : 1);  // the lock ends with the process
    }
    char x;
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    EXPECT_EQ(ioCode([&] { writePerson(f1, ivanov); }), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes("f1.txt"), "other\r\n" + textOf(ivanov));
    ::close(ready[0]);
    ::close(ready[1]);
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
// unlocked, a lock held elsewhere is waited for up to the limit and then
// error 32, and anything else is an I/O error; only the first writes.
TEST_F(FileLockTest, EveryAnswerOfFlockIsDecided)
{
    const QByteArray before = textOf(ivanov);
    const struct {
        const char *what;
        int err;
        int code;  // 0: the person is written
    } cases[] = {
        {"no locks (ENOLCK)", ENOLCK, 0},
        {"no flock on this file system", EOPNOTSUPP, 0},
        {"held elsewhere past the limit", EWOULDBLOCK, rtl::io::SharingViolation},
        {"a failing device", EIO, rtl::io::DeviceFault},
        {"an unknown refusal", EINVAL, EINVAL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("f1.txt", before);
        ShortWait wait(100ms);
        const auto start = std::chrono::steady_clock::now();
        {
            FlockAnswers answers(c.err);
            EXPECT_EQ(ioCode([&] { writePerson(f1, ivanov); }), c.code);
        }
        EXPECT_EQ(readBytes("f1.txt"), c.code == 0 ? before + textOf(ivanov) : before);
        if (c.err == EWOULDBLOCK) {
            // It waited, keeping the window alive, for the whole limit.
            EXPECT_GE(wait.calls, 2);
            EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
            EXPECT_FALSE(f1.isOpen()) << "a file whose lock was not had stays open";
        } else {
            EXPECT_EQ(wait.calls, 0);
        }
    }
    // As Write, so Create typed file and Load.
    writeBytes("f2.txt", QByteArray(reinterpret_cast<const char *>(recordOf(ivanov).data()), Tzapis::size));
    f2.reset();
    ShortWait wait(50ms);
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
    ShortWait wait(150ms);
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
        EXPECT_GT(wait.calls, 0);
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
        // A load first, then the other's conversion, over a lock let go
        // during the wait: taken, no error.
        HeldElsewhere converting("f2.txt", LOCK_EX);
        ASSERT_TRUE(converting.locked());
        int calls = 0;
        wait.onCall = [&] {
            if (++calls == 2)
                converting.letGo();
        };
        EXPECT_EQ(ioCode([&] { readZapis(f2); }), 0);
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
    ShortWait wait(10s);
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
    ShortWait wait(60s);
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
    rtl::setLockWaitLimit(0ms);
    {
        FlockAnswers refused(EWOULDBLOCK);
        EXPECT_EQ(ioCode([&] { first.lock(rtl::FileLock::Shared); }), rtl::io::SharingViolation);
    }
    rtl::setLockWaitLimit(60s);
    EXPECT_TRUE(first.lock(rtl::FileLock::Exclusive).held());
}
