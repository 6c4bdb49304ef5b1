#include "rtl/syscalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl::sys {
namespace {

Faults *faults = nullptr;

// The errno a planned fault gives the call, 0 to run it.
int planned(Call call, std::size_t &size) noexcept
{
    if (!faults)
        return 0;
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

}  // namespace

void setFaults(Faults *f) noexcept { faults = f; }

int open(const char *path, int flags, mode_t mode) noexcept
{
    if (const int err = planned(Call::Open))
        return failWith<int>(err);
    return ::open(path, flags, mode);
}

int close(int fd) noexcept
{
    if (const int err = planned(Call::Close)) {
        ::close(fd);  // a failing close still releases the descriptor
        return failWith<int>(err);
    }
    return ::close(fd);
}

ssize_t read(int fd, void *buffer, std::size_t size) noexcept
{
    if (const int err = planned(Call::Read, size))
        return failWith<ssize_t>(err);
    return ::read(fd, buffer, size);
}

ssize_t write(int fd, const void *data, std::size_t size) noexcept
{
    if (const int err = planned(Call::Write, size))
        return failWith<ssize_t>(err);
    return ::write(fd, data, size);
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
    if (const int err = planned(Call::Truncate))
        return failWith<int>(err);
    return ::ftruncate(fd, length);
}

int fdatasync(int fd) noexcept
{
    if (const int err = planned(Call::Sync))
        return failWith<int>(err);
    return ::fdatasync(fd);
}

int flock(int fd, int operation) noexcept
{
    if (const int err = planned(Call::Lock))
        return failWith<int>(err);
    return ::flock(fd, operation);
}

}  // namespace rtl::sys
