#pragma once
// The system calls of the file routines, in one place, so that tests can
// make any of them fail the way a full or failing disk makes them fail.

#include <cstddef>
#include <sys/types.h>

struct stat;

namespace rtl::sys {

enum class Call { Open, Close, Read, Write, Seek, Stat, Truncate, Sync, Lock, Dup };

// Asked before each call. Returns 0 to let the call run, or an errno to fail
// it without running it. For Write it may also lower size, so that the call
// writes fewer bytes than it was given (a short write).
class Faults {
public:
    virtual ~Faults() = default;
    virtual int before(Call call, std::size_t &size) = 0;
};

// For tests; nullptr, the default, lets every call run.
void setFaults(Faults *faults) noexcept;

// The calls themselves, with the system's own arguments and results. A call
// that a signal interrupted (EINTR) is made again; close is not, since the
// descriptor is gone either way.
int open(const char *path, int flags, mode_t mode) noexcept;
int close(int fd) noexcept;
ssize_t read(int fd, void *buffer, std::size_t size) noexcept;
ssize_t write(int fd, const void *data, std::size_t size) noexcept;
off_t lseek(int fd, off_t offset, int whence) noexcept;
int fstat(int fd, struct stat *st) noexcept;
int ftruncate(int fd, off_t length) noexcept;
int fdatasync(int fd) noexcept;
int flock(int fd, int operation) noexcept;
// fcntl(fd, F_DUPFD_CLOEXEC, 0): a descriptor of the same open file,
// closed on exec.
int dupCloexec(int fd) noexcept;

}  // namespace rtl::sys
