#pragma once
// Forked children, and a line to talk to one, with every wait bounded: a
// child that hangs fails its test within seconds, naming what was waited
// for, and one that dies is seen at once, instead of either holding the
// whole run to its time limit. The deadline is far beyond what any step
// takes on a busy machine; only a child that would never answer reaches it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

constexpr std::chrono::seconds childDeadline{20};

// A child process that runs fn and ends with its result, never returning
// into the test program: the one way these tests fork. What fn throws is
// caught in the child, which ends with Threw, so that no exception runs
// on into gtest there. A fork that fails, a child that threw, and a wait
// that reaches its deadline each fail the test, naming the child. Every
// wait is for this child's pid alone and has a deadline. One not waited
// for is killed at the end of the scope, so that an assertion that leaves
// early leaves no child behind.
class Child {
public:
    static constexpr int Threw = 255;

    template <typename Fn>
    Child(std::string what, Fn fn) : what_(std::move(what)), pid_(::fork())
    {
        if (pid_ == 0) {
            int code = Threw;
            try {
                code = fn();
            } catch (...) {
            }
            ::_exit(code);
        }
        if (pid_ < 0) {
            const int err = errno;
            ADD_FAILURE() << "no child process for " << what_ << ": fork failed: " << std::strerror(err);
        }
    }
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            if (reap(childDeadline) == Running)
                ADD_FAILURE() << what_ << ": the child, killed, did not end within " << childDeadline.count() << " s";
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool started() const { return pid_ > 0; }

    // Waits for the child to end and reaps it: its exit status, or 128 +
    // the signal that ended it. A child still running at the deadline is
    // killed, a failure names what was waited for, and the result is -1; so
    // it is when there was no child to wait for.
    int wait(std::chrono::milliseconds limit = childDeadline)
    {
        if (pid_ < 0)
            return -1;  // the fork's failure is told already
        if (pid_ == 0) {
            ADD_FAILURE() << what_ << ": the child was waited for already";
            return -1;
        }
        const int status = reap(limit);
        if (status == Running) {
            ::kill(pid_, SIGKILL);
            const bool ended = reap(childDeadline) != Running;
            ADD_FAILURE() << "still waiting after " << limit.count() << " ms for " << what_ << "; the child was killed"
                          << (ended ? "" : ", and did not end");
            pid_ = 0;
            return -1;
        }
        if (status == Threw)
            ADD_FAILURE() << what_ << ": the child threw, or ended with " << Threw;
        return status;
    }

private:
    static constexpr int Running = -2;

    // Reaps this child once it has ended, polling until the limit: its end
    // as wait() tells it, -1 when it cannot be waited for (a failure says
    // so), or Running at the limit.
    int reap(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        auto pause = std::chrono::microseconds(100);
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
            }
            if (done < 0 && errno != EINTR) {
                const int err = errno;
                ADD_FAILURE() << "cannot wait for " << what_ << ": " << std::strerror(err);
                pid_ = 0;
                return -1;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return Running;
            std::this_thread::sleep_for(pause);
            pause = std::min(2 * pause, std::chrono::microseconds(10000));
        }
    }

    std::string what_;
    pid_t pid_;  // -1: the fork failed; 0: reaped
};

// A step of a talk with a child that went wrong, thrown out of a lock wait
// hook to end the wait at once.
class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line between the test and one child, made before the fork: a socket
// pair, one byte a message. After the fork each side closes the other's
// end, so that the death of either reads as the end of the line.
class Line {
public:
    static constexpr int Silent = -1;  // nothing came within the limit
    static constexpr int Gone = -2;    // the other side closed its end or ended

    Line() { ok_ = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) == 0; }
    ~Line()
    {
        for (const int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;

    bool ok() const { return ok_; }
    void parentSide() { keep(0); }
    void childSide() { keep(1); }

    // Closes this side's end: the other side reads Gone, and does not wait
    // out its deadline for a message that will not come.
    void hangUp()
    {
        if (fds_[mine_] >= 0)
            ::close(fds_[mine_]);
        fds_[mine_] = -1;
    }

    // False when the other side is gone; never a SIGPIPE.
    bool send(char message) { return ::send(fds_[mine_], &message, 1, MSG_NOSIGNAL) == 1; }

    // The next message (0 to 255), Silent or Gone.
    int receive(std::chrono::milliseconds limit = childDeadline)
    {
        if (fds_[mine_] < 0)
            return Gone;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fds_[mine_], POLLIN, 0};
            const int n = ::poll(&p, 1, int(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                return Silent;
            unsigned char message = 0;
            const ssize_t got = n < 0 ? -1 : ::recv(fds_[mine_], &message, 1, 0);
            if (got < 0 && errno == EINTR)
                continue;
            return got == 1 ? message : Gone;
        }
    }

    // Sends the request, when there is one, and waits for the reply want;
    // a failure names the step and tells what came instead.
    ::testing::AssertionResult ask(char request, char want, const std::string &step)
    {
        if (request != 0 && !send(request))
            return ::testing::AssertionFailure() << "the child was gone before it was asked to: " << step;
        return reply(want, step);
    }
    ::testing::AssertionResult reply(char want, const std::string &step)
    {
        const int got = receive();
        if (got == want)
            return ::testing::AssertionSuccess();
        if (got == Silent)
            return ::testing::AssertionFailure()
                   << "no reply within " << childDeadline.count() << " s from the child to: " << step;
        if (got == Gone)
            return ::testing::AssertionFailure() << "the child ended without replying to: " << step;
        return ::testing::AssertionFailure() << "the child answered '" << char(got) << "' to: " << step;
    }

private:
    void keep(int mine)
    {
        mine_ = mine;
        ::close(fds_[1 - mine]);
        fds_[1 - mine] = -1;
    }

    int fds_[2] = {-1, -1};
    int mine_ = 0;
    bool ok_ = false;
};
