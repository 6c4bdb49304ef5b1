// The locks between two programs on one folder: an action waits for the
// other's lock instead of failing, and every action lets go of its locks
// however it ends.

#include "fault_plan.h"
#include "files/unit4.h"
#include "workdir.h"

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <thread>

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
