/*
 * Stands between the file routines and the kernel, so that an installed plan can fail a call
 * before it is made. Each wrapper first asks planned(); a nonzero answer comes back as -1 with
 * errno set, just as the system reports a failure. Calls made through restarted() are repeated on
 * EINTR, while close, lseek and fstat run once.
 */
#include "rtl/syscalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl::sys {
namespace {

// Not owned: the plan must outlive its installation, until setFaults replaces it or clears it.
Faults *faults = nullptr;

// The errno a planned fault gives the call, 0 to run it.
int planned(Call call, std::size_t &size) noexcept
{
    if (!faults)
        return 0;
    // The wrappers are noexcept, so an exception leaving before() would end the process; it
    // becomes an EIO failure instead.
    try {
        return faults->before(call, size);
    } catch (...) {
        return EIO;
    }
}

int planned(Call call) noexcept
{
    std::size_t none = 0;
    return planned(call, none);
}

template <typename Result>
Result failWith(int err) noexcept
{
    errno = err;
    return Result(-1);
}

// Asks the plan, then makes the call, again while a signal interrupts it.
template <typename Run>
auto restarted(Call call, std::size_t &size, Run run) noexcept
{
    for (;;) {
        // Asked anew on every round, so a repeated call counts again in the plan. A planned EINTR
        // goes to the caller and is not retried.
        if (const int err = planned(call, size))
            return failWith<decltype(run())>(err);
        const auto result = run();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

template <typename Run>
auto restarted(Call call, Run run) noexcept
{
    std::size_t none = 0;
    return restarted(call, none, run);
}

}  // namespace

void setFaults(Faults *f) noexcept { faults = f; }

int open(const char *path, int flags, mode_t mode) noexcept
{
    return restarted(Call::Open, [&] { return ::open(path, flags, mode); });
}

int close(int fd) noexcept
{
    if (const int err = planned(Call::Close)) {
        ::close(fd);  // a failing close still releases the descriptor
        // Set after the real close, which may change errno itself.
        return failWith<int>(err);
    }
    return ::close(fd);
}

ssize_t read(int fd, void *buffer, std::size_t size) noexcept
{
    return restarted(Call::Read, size, [&] { return ::read(fd, buffer, size); });
}

ssize_t write(int fd, const void *data, std::size_t size) noexcept
{
    // The lambda captures size by reference, so it sees what the plan lowered: 100 cut to 57
    // writes 57 bytes.
    return restarted(Call::Write, size, [&] { return ::write(fd, data, size); });
}

off_t lseek(int fd, off_t offset, int whence) noexcept
{
    if (const int err = planned(Call::Seek))
        return failWith<off_t>(err);
    return ::lseek(fd, offset, whence);
}

int fstat(int fd, struct stat *st) noexcept
{
    if (const int err = planned(Call::Stat))
        return failWith<int>(err);
    return ::fstat(fd, st);
}

int ftruncate(int fd, off_t length) noexcept
{
    return restarted(Call::Truncate, [&] { return ::ftruncate(fd, length); });
}

int fdatasync(int fd) noexcept
{
    return restarted(Call::Sync, [&] { return ::fdatasync(fd); });
}

int flock(int fd, int operation) noexcept
{
    return restarted(Call::Lock, [&] { return ::flock(fd, operation); });
}

int dupCloexec(int fd) noexcept
{
    return restarted(Call::Dup, [&] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
}

}  // namespace rtl::sys
