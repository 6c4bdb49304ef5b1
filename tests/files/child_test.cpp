// The one way these tests fork: how a child's end reads, and what fails
// the test that started it.

#include "child.h"

#include <functional>
#include <gtest/gtest-spi.h>
#include <stdexcept>
#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

[[noreturn]] void neverEnds()
{
    for (;;)
        ::pause();
}

}  // namespace

// Its exit status or its signal; a child that threw, or that is still
// running at the limit, fails the test by its name. Nothing it threw ran
// on in the child: it ended where it threw.
TEST(Child, ItsEndIsToldAndAFaultOfItsNamesIt)
{
    const struct {
        const char *what;
        std::function<int()> fn;
        std::chrono::milliseconds limit;
        int status;
        const char *failure;  // a part of the failure the wait adds, or none
    } cases[] = {
        {"returns 7", [] { return 7; }, childDeadline, 7, nullptr},
        {"_exit(3)", [] { ::_exit(3); return 0; }, childDeadline, 3, nullptr},
        {"SIGKILL", [] { ::raise(SIGKILL); return 0; }, childDeadline, 128 + SIGKILL, nullptr},
        {"throws", [] { throw std::runtime_error("out of the child"); return 0; }, childDeadline, Child::Threw,
         "throws: the child threw"},
        {"never ends", [] { neverEnds(); return 0; }, 0ms, -1, "for never ends; the child was killed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Child child(c.what, c.fn);
        ASSERT_TRUE(child.started());
        int status = 0;
        if (c.failure)
            EXPECT_NONFATAL_FAILURE(status = child.wait(c.limit), c.failure);
        else
            status = child.wait(c.limit);
        EXPECT_EQ(status, c.status);
    }
}

// A wait is for its own child only: another child that ended first is
// left to its own wait, and tells its own status there.
TEST(Child, AWaitReapsItsOwnChildOnly)
{
    Child first("the first child", [] { return 1; });
    Line line;
    ASSERT_TRUE(line.ok());
    Child second("the second child", [&line] {
        line.childSide();
        return line.receive() == Line::Gone ? 2 : 3;  // ends once the test hangs up
    });
    ASSERT_TRUE(first.started() && second.started());
    line.parentSide();
    // The first has ended, unreaped: the only child that can end yet.
    const auto deadline = std::chrono::steady_clock::now() + childDeadline;
    siginfo_t ended{};
    while (::waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT | WNOHANG) == 0 && ended.si_pid == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "waiting for the first child to end";
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_NE(ended.si_pid, 0) << "no child ended: " << std::strerror(errno);
    line.hangUp();
    EXPECT_EQ(second.wait(), 2);
    EXPECT_EQ(first.wait(), 1);
}
